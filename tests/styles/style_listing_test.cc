/*
 * Checks the text listing of the styles file, one line per style in file order, made in two ways:
 * listing() returns it whole, and list_styles_file() passes it on in pieces as it reads the
 * records in chunks. The streamed text must equal the whole one. Its failures come back in the
 * returned Status, which has to tell a damaged file from a drive that could not be read.
 */
#include "styles/styles_fixture.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

class StyleListingTest : public StylesTest {};

// The type is right-aligned to end in column 18 and the name starts in column 26. The ** follows
// the lowest flag bit alone: flags 1 and 0xFFFF show it, flags 2 do not. A category without a
// name, such as 9, is printed as its number.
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
    // Moves P from the front to the end, giving Q, R, P; the order of entries is the order that
    // save() writes.
    std::rotate(v.entries.begin(), v.entries.begin() + 1, v.entries.end());
    ASSERT_TRUE(v.save());
  });
  EXPECT_EQ(listing(),
            "USERDEFINED      0       Q\n"
            "USERDEFINED      0       R\n"
            "USERDEFINED      0       P\n");
}

TEST_F(StyleListingTest, StreamedListingIsTheTablesListingByteForByte) {
  // More records than one chunk, every category number, names of every
  // length up to a field without a terminator.
  std::vector<TestStyle> styles;
  for (int i = 0; i < 2500; ++i) {
    // Lengths run from 0 to 25 characters, and 25 fill the name field. The i % 3 flags set the
    // lowest bit in every third record.
    styles.push_back({.name = std::string(static_cast<std::size_t>(i % 26), static_cast<char>('a' + i % 26)),
                      .type = static_cast<std::uint16_t>(i * 37 % 4096),
                      .category = static_cast<std::uint16_t>(i % 16),
                      .flags = static_cast<std::uint16_t>(i % 3)});
  }
  write_styles(styles, 0);
  const std::string from_table = listing();
  std::string streamed;
  int pieces = 0;
  EXPECT_TRUE(list_styles_file(platform_, dir_.path(), reporter(), [&](std::string_view text) {
                streamed += text;
                ++pieces;
              }).is_ok());
  EXPECT_EQ(streamed, from_table);
  // With a single piece the comparison would not cover the seam between two chunks.
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(errors_.empty());
  // A record array cut short lists nothing at all.
  auto bytes = read_bytes(styles_path());
  // One missing byte at the very end is noticed before the first piece is passed on, so the length
  // must be checked ahead of the records.
  bytes.resize(bytes.size() - 1);
  write_bytes(styles_path(), bytes);
  streamed.clear();
  const Status cut =
      list_styles_file(platform_, dir_.path(), reporter(), [&](std::string_view text) { streamed += text; });
  EXPECT_EQ(streamed, "");
  EXPECT_EQ(cut.message(), "Styles file is damaged");
  EXPECT_TRUE(errors_.empty());
}

// A length that the drive cannot tell says nothing of the file.
// The length comes from the open's look at the file.
TEST_F(StyleListingTest, ALengthTheDriveCannotTellIsAReadErrorNotDamage) {
  write_styles({{.name = "one"}}, 0);
  platform_.fail_info = true;
  std::string streamed;
  const Status listed =
      list_styles_file(platform_, dir_.path(), reporter(), [&](std::string_view text) { streamed += text; });
  EXPECT_EQ(listed.message().rfind("Error reading styles file: ", 0), 0u) << "not damaged: " << listed.message();
  EXPECT_EQ(streamed, "");
}

TEST_F(StyleListingTest, AReadThatFailsAtALaterChunkIsAReadErrorAndTheListingIsAPart) {
  std::vector<TestStyle> styles;
  for (int i = 0; i < 2500; ++i) styles.push_back({.name = "s" + std::to_string(i)});
  write_styles(styles, 0);
  const std::string whole = listing();
  for (const bool short_answer : {false, true}) {
    SCOPED_TRACE(short_answer ? "short" : "EIO");
    errors_.clear();
    // Drops the fault of the round before and starts counting reads from 0 again, which makes read
    // 2 the second chunk.
    platform_ = FaultyPlatform();
    // The header, the first chunk, then the second.
    (short_answer ? platform_.short_read_at : platform_.fail_read_at) = 2;
    std::string streamed;
    const Status listed =
        list_styles_file(platform_, dir_.path(), reporter(), [&](std::string_view text) { streamed += text; });
    // The file has its full length, so even a short answer is the drive's failure and not damage.
    EXPECT_EQ(listed.message().rfind("Error reading styles file: ", 0), 0u) << "not damaged: " << listed.message();
    // Text already passed on cannot be taken back; only the Status tells the caller that the
    // listing is incomplete.
    EXPECT_TRUE(whole.starts_with(streamed));
    EXPECT_LT(streamed.size(), whole.size());
  }
}

}  // namespace
}  // namespace bk::test
