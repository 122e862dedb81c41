/*
 * Runs bkadmin -stlist against styles files that are whole, missing, damaged or guarded by a wrong
 * password. SetUp makes the specs directory and the user file but no styles file, so each test
 * decides what the listing finds. Besides status and output, the tests compare file bytes, since a
 * listing must leave existing data alone.
 */
#include <sys/stat.h>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

class StyleListingE2eTest : public ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(specs().c_str(), 0755), 0);
    // super stands second, so the password has to be checked against the record of that name and
    // not the first one.
    write_bytes(user_file(), user_file_bytes(specs(), 1, {{"guest", ""}, {"super", "pw"}}));
  }
  std::string specs() const { return dir_.file("specs"); }
  std::string styles() const { return specs() + "/styles.twx"; }
};

TEST_F(StyleListingE2eTest, ListsTheStylesAfterSupersPassword) {
  // The listing keeps the order given here and does not sort. MDY with type 12, category 2 and
  // flags 1 becomes DATE, 12, the ** mark and the name; Plain has flags 0 and so no mark.
  write_bytes(styles(),
              styles_file_bytes({{"MDY", 12, 2, 1, 0, 0, pattern(30, 1)}, {"Plain", 0, 0, 0}, {"Clock", 4095, 6, 1}},
                                30, BlockLayout::kScattered));
  const auto before = read_bytes(styles());
  const ProcessResult r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "DATE            12   **  MDY\n"
            "USERDEFINED      0       Plain\n"
            "TIME          4095   **  Clock\n");
  EXPECT_EQ(r.err, "Please enter the password for 'super':");
  EXPECT_EQ(read_bytes(styles()), before);
}

TEST_F(StyleListingE2eTest, MissingStylesFileIsReportedAndMadeEmpty) {
  // A missing file still counts as success: the notice has no RETURN text and the status is 0.
  const ProcessResult r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Please enter the password for 'super':Styles file not found or empty\n");
  EXPECT_EQ(read_bytes(styles()), (std::vector<std::uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
  // The next listing finds an empty file and prints nothing, silently.
  const ProcessResult again = run({"-stlist"}, "pw\n");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "Please enter the password for 'super':");
}

TEST_F(StyleListingE2eTest, RecordsCutShortAreReportedAndChangeNothing) {
  auto bytes = styles_file_bytes({{"A"}, {"B"}, {"C"}}, 0);
  // Claims five styles where three were written.
  bytes[4] = 5;
  write_bytes(styles(), bytes);
  write_bytes(specs() + "/styles.tmp", {1});
  const ProcessResult r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The damage is reported before a single style is printed, so a script never gets a partial
  // list.
  EXPECT_EQ(r.err, "Please enter the password for 'super':" + console_error("Styles file is damaged"));
  EXPECT_EQ(read_bytes(styles()), bytes);
  EXPECT_TRUE(exists(specs() + "/styles.tmp")) << "-stlist removes nothing";
}

TEST_F(StyleListingE2eTest, WrongPasswordListsNothing) {
  write_bytes(styles(), styles_file_bytes({{"A"}}, 0));
  const ProcessResult r = run({"-stlist"}, "nope\n");
  // The password is checked before output starts, which is why stdout stays empty although a style
  // exists.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Please enter the password for 'super':" + console_error("Invalid password\n"));
}

}  // namespace
}  // namespace bk::test
