/*
 * Runs the built program's style listing against real files and checks its status, both output
 * streams and what is left on disk. The fixture prepares a user file whose header names the spec
 * directory, and each test then writes the styles file it needs or leaves it missing. The password
 * is piped in, and the styles file is read back where the listing should have kept it or replaced
 * it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

class StyleListingE2eTest : public ProgramTest {
 protected:
  // Writes no styles file, so a test that adds none gets the missing-file case. The password 'pw'
  // set here is the one the tests pipe in.
  void SetUp() override {
    ASSERT_EQ(mkdir(specs().c_str(), 0755), 0);
    write_bytes(user_file(), user_file_bytes(specs(), 1, {{"guest", ""}, {"super", "pw"}}));
  }
  std::string specs() const { return dir_.file("specs"); }
  std::string styles() const { return specs() + "/styles.twx"; }
};

TEST_F(StyleListingE2eTest, ListsTheStylesAfterSupersPassword) {
  // The flag 1 is what prints as **, and the category picks the first word: MDY with type 12,
  // category 2 and flag 1 becomes the DATE line.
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
  // The prompt goes to stderr even through a pipe and has no line end, so any later message
  // follows its colon directly.
  EXPECT_EQ(r.err, "Please enter the password for 'super':");
  EXPECT_EQ(read_bytes(styles()), before);
}

// A style's name is the workstations' 8-bit text, printed as it is, but
// for what would act on a terminal.
TEST_F(StyleListingE2eTest, NamesAreAsStoredButForControlBytes) {
  // A doubled backslash in the expected text means the program prints the escape as four
  // characters, while \x9b and \x82 are raw bytes. Escaping the line feed as \x0A keeps one style
  // to one line.
  write_bytes(styles(), styles_file_bytes({{.name = "A\x1b[31mB\x7f\x9b\x82"}, {.name = "two\nlines"}}, 0));
  const ProcessResult r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "USERDEFINED      0       A\\x1B[31mB\\x7F\x9b\x82\n"
            "USERDEFINED      0       two\\x0Alines\n");
}

TEST_F(StyleListingE2eTest, MissingStylesFileIsReportedAndMadeEmpty) {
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

// Run by root with a header whose tntdir names another account's
// directory: its short styles file is reported, and the directory stays
// byte for byte as it was (no empty file, no save lock, no scratch file
// removed). The installation's own spec directory still gets its empty file.
TEST_F(StyleListingE2eTest, AnotherAccountsDirectoryThatTheHeaderNamesIsLeftAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "another account's directory needs root to be made";
  namespace fs = std::filesystem;
  const std::string theirs = dir_.file("theirs");
  ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
  write_bytes(theirs + "/styles.twx", {1, 2, 3});
  write_bytes(theirs + "/styles.twx.a1b2c3.tmp", {4});
  for (const auto& entry : fs::directory_iterator(theirs)) ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  // Sorted because a directory is iterated in no fixed order. Names and bytes are compared, so a
  // file added, removed or rewritten shows.
  const auto contents = [&] {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& entry : fs::directory_iterator(theirs)) {
      files.emplace_back(entry.path().filename().string(), read_bytes(entry.path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto before = contents();
  write_bytes(user_file(), user_file_bytes(theirs, 1, {{"guest", ""}, {"super", "pw"}}));
  ProcessResult r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Please enter the password for 'super':Styles file not found or empty\n");
  EXPECT_EQ(contents(), before);

  // The same three bytes in the installation's own directory are replaced by the empty file, so it
  // is not the contents that spared the other directory.
  write_bytes(user_file(), user_file_bytes(specs(), 1, {{"guest", ""}, {"super", "pw"}}));
  write_bytes(styles(), {1, 2, 3});
  r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_bytes(styles()), (std::vector<std::uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StyleListingE2eTest, RecordsCutShortAreReportedAndChangeNothing) {
  auto bytes = styles_file_bytes({{"A"}, {"B"}, {"C"}}, 0);
  // Three styles are written but the count now says five, so the last two records are missing.
  // Unlike the three-byte file above, this is refused with status 1 and kept.
  bytes[4] = 5;
  write_bytes(styles(), bytes);
  write_bytes(specs() + "/styles.tmp", {1});
  const ProcessResult r = run({"-stlist"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Please enter the password for 'super':" + console_error("Styles file is damaged"));
  EXPECT_EQ(read_bytes(styles()), bytes);
  EXPECT_TRUE(exists(specs() + "/styles.tmp")) << "-stlist removes nothing";
}

TEST_F(StyleListingE2eTest, WrongPasswordListsNothing) {
  // One style is stored so that empty output proves the refusal and not an empty list.
  write_bytes(styles(), styles_file_bytes({{"A"}}, 0));
  const ProcessResult r = run({"-stlist"}, "nope\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Please enter the password for 'super':" + console_error("Invalid password\n"));
}

}  // namespace
}  // namespace bk::test
