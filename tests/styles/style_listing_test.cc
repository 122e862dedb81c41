#include "styles/styles_fixture.h"

namespace bk::test {
namespace {

class StyleListingTest : public StylesTest {};

TEST_F(StyleListingTest, OneExactLinePerStyleInFileOrder) {
  write_styles({{.name = "MDY", .type = 12, .category = 2, .flags = 1},
                {.name = "Zero"},
                {.name = "Widest", .type = 4095, .category = 6, .flags = 0xFFFF},
                {.name = "Phone", .type = 7, .category = 5, .flags = 2},
                {.name = "Odd", .type = 1, .category = 9}},
               0);
  EXPECT_EQ(listing(),
            "DATE            12   **  MDY\n"
            "USERDEFINED      0       Zero\n"
            "TIME          4095   **  Widest\n"
            "PHONE            7       Phone\n"
            "9                1       Odd\n");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(StyleListingTest, EmptyTableListsNothing) {
  write_styles({}, 0);
  EXPECT_EQ(listing(), "");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(StyleListingTest, MovedAndSavedStyleIsListedAtItsNewPlace) {
  write_styles({{"P"}, {"Q"}, {"R"}}, 0);
  visit([](StylesVisit& v) {
    std::rotate(v.entries.begin(), v.entries.begin() + 1, v.entries.end());
    ASSERT_EQ(v.save(), 0);
  });
  EXPECT_EQ(listing(),
            "USERDEFINED      0       Q\n"
            "USERDEFINED      0       R\n"
            "USERDEFINED      0       P\n");
}

}  // namespace
}  // namespace bk::test
