// The jobs that scripts run: -ulist, -logout and -verify, on real files,
// with a second process holding locks where a workstation would.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"
#include "support/lock_holder.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

// Above 2147483647, the largest signed 32-bit value, so a time read as signed would fall before
// 1970 and not count as the future.
constexpr std::uint32_t kFuture = 4000000000u;  // 2096-10-02T07:06:40 UTC
// -ulist shows this on a terminal and leaves it out when the password comes from a pipe; -stlist
// prints it even then.
const std::string kPrompt = "Please enter the password for 'super':";

// Writes v at offset o with the lowest byte first, whatever the byte order of the machine: 100000
// (0x186A0) becomes A0 86 01 00. at() throws for an offset past the end, so a wrong one fails the
// test instead of writing outside the buffer.
void put32(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(o + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

class AdminJobsTest : public ProgramTest {
 protected:
  // The initializer of specs_ below runs before this body, and the dir_ it uses belongs to the
  // base class, which is built earlier still.
  AdminJobsTest() { fs::create_directory(specs_); }
  // The user file with `logged_in` as its count of users logged in,
  // shared by the owner and the group alone.
  void write_users(const std::vector<TestUser>& users, std::uint8_t logged_in) {
    auto bytes = user_file_bytes(specs_, 1, users);
    // The count in the header is set apart from the records, so a test can make the two disagree.
    bytes[173] = logged_in;
    write_bytes(user_file(), bytes);
    // This replaces the mode and does not add to it, so the file is 0660 whatever the umask gave.
    // -verify reports a user file that other accounts may read, which would spoil the tests that
    // expect no fault or exactly one.
    fs::permissions(user_file(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
  }

  // The spec directory that the user file names: log-in files lie beside
  // the user file, outside it.
  std::string specs_ = dir_.file("specs");
  std::string login_file(const std::string& name) const { return dir_.file(name + ".tmp"); }
};

// ---------------------------------------------------------------- -ulist

TEST_F(AdminJobsTest, UserListingColumnsAndRefusals) {
  // Bob's path holds a real tab and the fifth name a single backslash. The listing writes them as
  // \t and \\, so a tab inside a value cannot pass for a column break. The free slot gives no
  // line: six slots, five lines.
  const std::vector<TestUser> users = {
      {"super", "root"},
      {"guest", ""},
      {"bob", "pw", 1, 1, k1995, "/home/bob/s\tx"},
      {"", "", 0, 0},  // a free slot
      {"al\\ice", "", 1, 1, k1995},
      {"carol", "c"},
  };
  // Both outputs are compared whole, so an empty string demands silence. For -ulist, status 1 is a
  // refused password and 2 a command line it cannot run; -frombk drops the text but keeps the
  // status. A bad option is reported in the script form even when it stands before -ulist, while
  // -stlist keeps the console form with status 1.
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-ulist"},
       "root\n",
       0,
       "super\tsuper\tset\t-\t-\n"
       "guest\tguest\tnone\t-\t-\n"
       "bob\tuser\tset\t1995-03-07T09:05:02\t/home/bob/s\\tx\n"
       "al\\\\ice\tuser\tnone\t1995-03-07T09:05:02\t-\n"
       "carol\tuser\tset\t-\t-\n",
       ""},  // the password from a pipe: no prompt
      {{"-ulist"}, "r00t\n", 1, "", script_error("Invalid password")},
      {{"-frombk", "-ulist"}, "r00t\n", 1, "", ""},
      {{"-ulist", "extra"}, "root\n", 2, "", script_error("Please use: bkadmin -ulist")},
      {{"-ulist", "-x"}, "root\n", 2, "", script_error("Unknown option \"-x\"")},
      {{"-x", "-ulist"}, "root\n", 2, "", script_error("Unknown option \"-x\"")},
      // -stlist wins, and keeps its prompt and console texts.
      {{"-ulist", "-stlist"}, "root\n", 0, "", kPrompt + "Styles file not found or empty\n"},
      {{"-stlist", "-x"}, "root\n", 1, "", console_error("Unknown option \"-x\"")},
  };
  // Bob and al\ice carry a log-in time, so 2 is the count that agrees with the records.
  write_users(users, 2);
  const auto before = read_bytes(user_file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.input);
    const ProcessResult r = run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(read_bytes(user_file()), before) << "a listing changes nothing";
}

TEST_F(AdminJobsTest, UserListingWaitsForNoOneAndSaysTheFileIsBusy) {
  write_users({{"super", "root"}, {"bob"}}, 0);
  // On a terminal the prompt shows, and a failure still waits for nothing.
  ProcessOptions options = program({"-ulist"});
  options.terminal = true;
  Child child(options);
  // The lock is taken only once the prompt is out, so the program meets it after the password and
  // not at its start.
  ASSERT_TRUE(child.read_until(kPrompt));
  // A workstation is recording a log-in when the list is to be read.
  LockHolder other(user_file(), true, 0, 10000);
  ASSERT_TRUE(other.held());
  child.write("root\n");
  ASSERT_TRUE(child.exits_within(20000)) << "no RETURN is waited for";
  const ProcessResult r = child.finish();
  // Status 2 says that the job could not run; 1 would mean a refused password. The terminal turns
  // a newline into \r\n, so the expected text is spelled out with it.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, kPrompt + "\r\nbkadmin: User file busy\r\n");
}

// ---------------------------------------------------------------- -logout

TEST_F(AdminJobsTest, LogOutByNameAsTheLogOutFormDoes) {
  // The name has to match whole: 'bo' does not find bob, and an empty name does not find the free
  // slot, whose name is empty too. Status 1 means that this user cannot be logged out, 2 that the
  // command line is wrong.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    bool bob_logged_out;
  } cases[] = {
      {{"-logout", "bob"}, 0, "User 'bob' logged out\n", "", true},
      {{"-frombk", "-logout", "bob"}, 0, "", "", true},
      {{"-logout", "guest"}, 1, "", script_error("User 'guest' is not logged in"), false},
      {{"-logout", "zed"}, 1, "", script_error("No user named 'zed'"), false},
      {{"-logout", ""}, 1, "", script_error("No user named ''"), false},
      {{"-logout", "bo"}, 1, "", script_error("No user named 'bo'"), false},
      {{"-logout"}, 2, "", script_error("Please use: bkadmin -logout uname"), false},
      {{"-logout", "bob", "carol"}, 2, "", script_error("Please use: bkadmin -logout uname"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The log-in file and the user file are made anew for each case, since a log-out that succeeds
    // removes the one and clears bob's fields in the other.
    write_bytes(login_file("bob"), {1, 2, 3});
    write_users({{"super", "root"},
                 {"guest"},
                 {"", "", 0, 0},
                 {"bob", "pw", 77, 5, k1995, login_file("bob")},
                 {"carol", "", 1, 1, k1995, login_file("carol")}},
                2);
    // Starting from the bytes just written means that a change anywhere else in the file fails the
    // comparison too.
    auto expected = read_bytes(user_file());
    if (c.bob_logged_out) {
      // Only bob's log-in fields and the count change.
      expected[173] = 1;
      // The free slot counts, so bob is in slot 3. His log-in time is the first 4 bytes of the
      // record, and the path of his log-in file the 128 bytes at offset 80. The count goes from 2
      // to 1 because carol stays logged in.
      std::fill_n(expected.begin() + record_at(3), 4, 0);
      std::fill_n(expected.begin() + record_at(3) + 80, 128, 0);
    }
    const ProcessResult r = run(c.args, "root\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_bytes(user_file()), expected);
    EXPECT_EQ(fs::exists(login_file("bob")), !c.bob_logged_out);
  }
}

TEST_F(AdminJobsTest, LogOutRefusedByAReaderEndsAtOnceWithNothingChanged) {
  write_bytes(login_file("bob"), {1});
  write_users({{"super", "root"}, {"bob", "", 1, 1, k1995, login_file("bob")}}, 1);
  const auto before = read_bytes(user_file());
  LockHolder other(user_file(), false, 0, 10000);  // another workstation scans the file
  ASSERT_TRUE(other.held());
  // Readers can share the file, but a log-out has to write to it, so even a scan elsewhere stops
  // the job.
  const ProcessResult r = run({"-logout", "bob"}, "root\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, script_error("User file busy"));
  EXPECT_EQ(read_bytes(user_file()), before);
  // The log-in file has to outlast a refused write, or the record would go on naming a file that
  // is gone.
  EXPECT_TRUE(fs::exists(login_file("bob")));
}

// ---------------------------------------------------------------- -verify

class VerifyTest : public AdminJobsTest {
 protected:
  // The styles and libraries of these tests lie beside the user file. The base class has already
  // made its own specs directory by now; install() removes it, and the case "no spec directory"
  // relies on that when it names this path as missing.
  VerifyTest() { specs_ = dir_.path(); }
  // A sound installation: three users, a styles file and two libraries.
  void install() {
    // Emptying the directory undoes what the last case left there, such as a link, a directory in
    // place of a file or temporary files. The contents are only built in memory here, so a case
    // can spoil them before write_installation() puts them on disk.
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    users_ = {{"super", "root"}, {"guest"}, {"bob", "pw"}};
    logged_in_ = 0;
    // The damage cases count on this layout: 8 bytes of header, blocks of 10 and 20 bytes, then
    // the table at 38 with 56 bytes a record, 150 bytes in all. Record 1 starts at 94, and moving
    // its block to 140 makes it end at 160, past the end.
    styles_ =
        styles_file_bytes({{.name = "Plain", .block = pattern(10, 1)}, {.name = "Bold", .block = pattern(20, 2)}}, 20);
    // Here the table follows 8 + 30 + 5 bytes, at 43, with 36 bytes a record, so the file has 115
    // bytes. A 5-byte block moved to 112 would end at 117.
    library_ =
        spec_library_bytes({{.name = "first", .data = pattern(30, 3)}, {.name = "second", .data = pattern(5, 4)}}, 30);
  }
  void write_installation() {
    write_users(users_, logged_in_);
    write_bytes(styles_file(), styles_);
    write_bytes(library(), library_);
    write_bytes(dir_.file("b.lib"), spec_library_bytes({{.name = "only", .data = pattern(7, 5)}}, 7));
  }
  std::string styles_file() const { return dir_.file("styles.twx"); }
  std::string library() const { return dir_.file("a.lib"); }

  // The parts of the installation stay in fields, so that a test can change one between install()
  // and write_installation().
  std::vector<TestUser> users_;
  std::uint8_t logged_in_ = 0;
  std::vector<std::uint8_t> styles_;
  std::vector<std::uint8_t> library_;
};

// Any account of the sharing group can name a file in the spec directory:
// its name neither acts on the terminal nor forges a line of its own, in
// what -verify finds and in what -repair mends.
TEST_F(VerifyTest, FileNamesThatCouldActOnATerminalAreEscaped) {
  install();
  write_installation();
  // The characters after each \x escape are chosen with care, since C++ would take a following hex
  // digit into the escape. The name holds a newline, which would begin a second line, ESC [2J,
  // which clears a screen, and 0x9B, the one-byte form of ESC [.
  const std::string hostile = "x\ny: forged fault\x1b[2J\x9b'";
  write_bytes(dir_.file(hostile + ".lib"), {1, 2, 3});  // too short for a header
  ProcessResult r = run({"-verify"});
  EXPECT_EQ(r.status, 1);
  // Escaped bytes appear with capital hex digits, while printable characters such as the quote
  // stay as they are.
  const std::string shown = dir_.path() + "/x\\ny: forged fault\\x1B[2J\\x9B'.lib: ";
  EXPECT_EQ(r.out.find(shown), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one fault, one line: " << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\x9b'), std::string::npos);
  // With the short library gone, the leftovers of saves written next are what remains for -repair
  // to mend. The library with the odd name is itself sound; its name holds the sequence that sets
  // a terminal's window title.
  fs::remove(dir_.file(hostile + ".lib"));
  write_bytes(dir_.file("a.lib.q1w2e3.tmp"), {9});
  write_bytes(dir_.file("z\x1b]0;owned\x07.lib"), library_);
  write_bytes(dir_.file("z\x1b]0;owned\x07.lib.a1b2c3.tmp"), {9});
  r = run({"-repair"}, "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("z\\x1B]0;owned\\x07.lib.a1b2c3.tmp: mended: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
}

TEST_F(VerifyTest, ASoundInstallationPassesWithoutAPassword) {
  install();
  write_installation();
  ProcessResult r = run({"-verify"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "") << "no password is asked for";

  write_bytes(styles_file(), {});  // the STYLES item makes an empty file whole
  r = run({"-verify"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");

  fs::remove(styles_file());  // and makes one when there is none
  // The count has to rise along with the log-in time, or -verify would report that the two
  // disagree.
  users_[2].login_time = k1995;
  logged_in_ = 1;
  write_users(users_, logged_in_);
  r = run({"-verify"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(VerifyTest, EachDamageIsOneLineNamingTheFileAndTheRecord) {
  // The user file is reported by its bare name, the files of the spec directory by their full
  // path.
  const std::string users = "tarnwel3.ini: ";
  const std::string styles = dir_.file("styles.twx") + ": ";
  const std::string lib = dir_.file("a.lib") + ": ";
  // Changes to the fields must come before the files are written, and changes on disk after, or
  // write_installation() would overwrite them. Either step may be empty; the loop tests for that
  // because calling an empty std::function throws.
  struct Case {
    std::string what;
    std::function<void()> damage;  // on the sound installation, before it is written
    std::function<void()> after;   // on the written files
    std::string out;
  } cases[] = {
      {"a partial record",
       {},
       [&] {
         auto b = read_bytes(user_file());
         // Slots 0 to 2 are whole, so the 100 extra bytes begin slot 3.
         b.resize(b.size() + 100, 0x55);
         write_bytes(user_file(), b);
       },
       users + "100 bytes of a partial record at its end (slot 3)\n"},
      {"shorter than the header",
       {},
       [&] { write_bytes(user_file(), std::vector<std::uint8_t>(100, 'x')); },
       users + "shorter than its 176-byte header (100 bytes)\n"},
      {"header text",
       {},
       [&] {
         auto b = read_bytes(user_file());
         std::fill_n(b.begin(), 28, 'r');
         write_bytes(user_file(), b);
       },
       users + "header: rto has no terminator\n"},
      {"name",
       {},
       [&] {
         auto b = read_bytes(user_file());
         // All 28 bytes of the name are filled, which leaves no room for a terminator. The message
         // shows 27 of them.
         std::fill_n(b.begin() + record_at(2) + 24, 28, 'b');
         write_bytes(user_file(), b);
       },
       users + "record 2 (" + std::string(27, 'b') + "): the name has no terminator\n"},
      {"log-in file",
       [&] {
         // A path of 128 characters fills its field to the last byte. The time and the count are
         // set to agree, so the missing terminator is the only fault.
         users_[2].login_time = k1995;
         users_[2].login_file = std::string(128, 'f');
         logged_in_ = 1;
       },
       {},
       users + "record 2 (bob): the log-in file has no terminator\n"},
      {"two of a name", [&] { users_.push_back({"bob"}); }, {}, users + "record 3 (bob): the same name as record 2\n"},
      {"the count",
       [&] { logged_in_ = 2; },
       {},
       users + "header: counts 2 users logged in, but 0 records show a log-in\n"},
      {"times in the future",
       [&] {
         // Only guest gets a log-in time, so the count is 1; bob's future time is a stamp. The
         // lines come in the order of the slots, not in the order of these changes.
         users_[2].stamp = kFuture;
         users_[1].login_time = kFuture;
         logged_in_ = 1;
       },
       {},
       users + "record 1 (guest): logged in in the future, 2096-10-02T07:06:40\n" + users +
           "record 2 (bob): stamped in the future, 2096-10-02T07:06:40\n"},
      {"styles table past the end",
       [&] { put32(styles_, 0, 100000); },
       {},
       styles + "its table of 2 records at offset 100000 ends past the end of the file (150 bytes)\n"},
      {"style block past the end",
       [&] { put32(styles_, 38 + 56, 140); },
       {},
       styles + "record 1: its block at offset 140 (20 bytes) ends past the end of the file\n"},
      {"style name",
       [&] { std::fill_n(styles_.begin() + 38 + 25, 25, 'n'); },
       {},
       styles + "record 0: its name has no terminator\n"},
      {"styles file a directory",
       {},
       [&] {
         fs::remove(styles_file());
         fs::create_directory(styles_file());
       },
       styles + "not a regular file\n"},
      {"library block past the end",
       [&] { put32(library_, 43 + 36, 112); },
       {},
       lib + "record 1: its block at offset 112 (5 bytes) ends past the end of the file\n"},
      {"no spec directory",
       {},
       [&] {
         auto b = read_bytes(user_file());
         const std::string missing = dir_.file("specs");
         // Clearing the whole field first leaves a zero byte after the new path and no tail of the
         // old one.
         std::fill_n(b.begin() + 28, 128, 0);
         std::copy(missing.begin(), missing.end(), b.begin() + 28);
         write_bytes(user_file(), b);
       },
       dir_.file("specs") + ": the spec directory that the user file names is missing or not a directory\n"},
      {"library cut short",
       {},
       [&] {
         write_bytes(library(), {1, 0, 9});
       },
       lib + "shorter than its 8-byte header\n"},
      {"a user file that others may read",
       {},
       [&] { fs::permissions(user_file(), fs::perms::others_read, fs::perm_options::add); },
       users + "other accounts may read or write it (mode 0664): share it through a group, mode 0660\n"},
      {"a user file that others may write",
       {},
       [&] { fs::permissions(user_file(), fs::perms::others_write, fs::perm_options::add); },
       users + "other accounts may read or write it (mode 0662): share it through a group, mode 0660\n"},
      {"a user file through a link",
       {},
       [&] {
         // The contents stay readable under the old name through the link, so the comparison of
         // bytes below still works for this case.
         fs::rename(user_file(), dir_.file("real.ini"));
         fs::create_symlink(dir_.file("real.ini"), user_file());
       },
       users + "is a symbolic link: it is never used through one\n"},
      {"leftovers of saves",
       {},
       [&] {
         write_bytes(dir_.file("styles.tmp"), {1});
         write_bytes(dir_.file("styles.bak.new"), {1});
       },
       dir_.file("styles.tmp") + ": a temporary file of a save that did not finish (or is running now)\n" +
           dir_.file("styles.bak.new") + ": a temporary file of a save that did not finish (or is running now)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install();
    if (c.damage) c.damage();
    write_installation();
    if (c.after) c.after();
    std::vector<std::vector<std::uint8_t>> before;
    // The styles file is not compared, as one case puts a directory in its place, which has no
    // bytes to read.
    for (const auto& path : {user_file(), library()}) before.push_back(read_bytes(path));
    const ProcessResult r = run({"-verify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(before, (std::vector{read_bytes(user_file()), read_bytes(library())})) << "-verify changes nothing";
  }
}

TEST_F(VerifyTest, ALibraryInAnotherGroupThanTheUserFileIsReported) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root";
  install();
  write_installation();
  struct stat users {};
  ASSERT_EQ(::stat(user_file().c_str(), &users), 0);
  const auto users_group = static_cast<std::uint32_t>(users.st_gid);
  // Any group other than the user file's will do, and a numeric id needs no entry in the group
  // database.
  const std::uint32_t other = users_group + 4242;
  // An owner of -1 leaves the owner unchanged, so the group is the only thing that differs.
  ASSERT_EQ(::chown(library().c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(other)), 0);
  const ProcessResult r = run({"-verify"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, library() + ": its group (" + std::to_string(other) + ") is not the user file's (" +
                       std::to_string(users_group) + "): other administrators may not save it\n");
}

TEST_F(VerifyTest, AUserFileLockedForWritingIsReportedNotWaitedFor) {
  install();
  write_installation();
  LockHolder other(user_file(), true, 0, 10000);
  ASSERT_TRUE(other.held());
  const ProcessResult r = run({"-verify"});
  // The report goes to standard output just as a fault does, so a script tells them apart by the
  // status: 1 for damage found, 2 for a check that could not be made.
  EXPECT_EQ(r.status, 2) << "could not check is no damage";
  EXPECT_EQ(r.out, "tarnwel3.ini: locked by another workstation: not checked\n");
}

}  // namespace
}  // namespace bk::test
