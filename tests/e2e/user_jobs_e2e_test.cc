// The jobs that add, delete and mend from scripts: -useradd, -userdel,
// -repair and -liblist, on real files, with a second process where a
// workstation would be one.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"
#include "support/lock_holder.h"
#include "users/login.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

// It marks the moment the job waits for super's password, so a test that drives the program
// through a terminal can change files or take locks exactly then.
const std::string kPrompt = "Please enter the password for 'super':";

// Each test installs a user file, runs the real program on it and compares the bytes before and
// after, so a stray write outside the expected record shows as well. Records are addressed by
// slot, counted from 0 in the order given to install.
class UserJobsTest : public ProgramTest {
 protected:
  // Member initializers run before this body, so specs_ already holds its path here. The directory
  // has to exist before a test writes libraries into it.
  UserJobsTest() { fs::create_directory(specs_); }
  // Replaces the whole user file. `logged_in` goes into the header as given and is not compared
  // with the records, so a test can make the two disagree: a count of 7 over one record that shows
  // a log-in is what -repair has to mend.
  void install(const std::vector<TestUser>& users, std::uint8_t logged_in = 0) {
    auto bytes = user_file_bytes(specs_, 1, users);
    // Byte 173 of the header is the count of users logged in. It is a single byte, and -repair
    // takes 127 as the most it holds.
    bytes[173] = logged_in;
    write_bytes(user_file(), bytes);
    ::chmod(user_file().c_str(), 0660);
  }
  // The name lies 24 bytes into a record, in a field of 28. An empty name marks a free slot.
  std::string name_at(const std::vector<std::uint8_t>& bytes, std::size_t slot) const {
    return text_at(bytes, record_at(slot) + 24, 28);
  }
  // Logs in through the login code itself, in this process and not in a second program, so it
  // shows that a password a job wrote is one that a log-in accepts. `password` is the answer to
  // whatever is asked.
  bool logs_in(const std::string& user, const std::string& password) {
    UserFile file(system_platform(), user_file());
    Login login;
    return login_user(
               file, user, [&](std::string_view) { return password; }, login)
        .is_ok();
  }
  // Every byte but those of `slot` is as in `before`.
  static bool only_slot_changed(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                                std::size_t slot) {
    // Works on copies, first brought to a common length that reaches at least the end of `slot`. A
    // record added at the end can then be compared with a file that did not have it yet: with four
    // records before and slot 4 new, `before` is padded with zeros up to record_at(5).
    std::vector<std::uint8_t> a = before, b = after;
    a.resize(std::max(a.size(), record_at(slot + 1)));
    b.resize(std::max(b.size(), record_at(slot + 1)));
    // The slot is blanked on both sides, so whatever differs there does not count.
    std::fill(a.begin() + record_at(slot), a.begin() + record_at(slot + 1), 0);
    std::fill(b.begin() + record_at(slot), b.begin() + record_at(slot + 1), 0);
    // Vectors are equal only if their sizes are too, so growth beyond `slot` also makes this
    // false. The header is compared as well: a job that changes the count of users logged in fails
    // this check.
    return a == b;
  }

  // dir_ belongs to the base class and is therefore constructed before this initializer uses it.
  std::string specs_ = dir_.file("specs");
};

// ------------------------------------------------------------ -useradd

TEST_F(UserJobsTest, UserAddFillsTheFirstFreeSlotThenTheEnd) {
  // Slot 2 has no name and is free; bob in slot 3 is the last record. The first new user must land
  // in slot 2 and the second, with no gap left, in slot 4.
  install({{"super", "root"}, {"guest"}, {""}, {"bob"}});
  const auto before = read_bytes(user_file());
  // The answers in the order they are asked for: super's password, the new password, and the new
  // password again.
  ProcessResult r = run({"-useradd", "carol"}, "root\nc1\nc1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "User 'carol' added\n");
  EXPECT_EQ(r.err, "") << "the answers come through a pipe: no prompts";
  auto after = read_bytes(user_file());
  EXPECT_EQ(name_at(after, 2), "carol");
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(only_slot_changed(before, after, 2));
  EXPECT_TRUE(logs_in("carol", "c1"));

  r = run({"-useradd", "dan"}, "root\nd\nd\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto end = read_bytes(user_file());
  // Slot 4 ends where slot 5 would begin, so this size means that the file grew by exactly one
  // record.
  EXPECT_EQ(end.size(), record_at(5)) << "no free slot: at the end";
  EXPECT_EQ(name_at(end, 4), "dan");
  // Compared with the file as it was before logs_in ran for carol, so a trace left by that log-in
  // would fail here too.
  EXPECT_TRUE(only_slot_changed(after, end, 4));
  EXPECT_EQ(le32(end, record_at(4)), 0u) << "not logged in";
}

// Another workstation takes the free slot while the job asks its questions:
// the new user goes where there is room then, and nothing is lost.
TEST_F(UserJobsTest, UserAddAfterTheFreeSlotWasTakenMeanwhile) {
  // Slot 1 is free when the job starts. Once eve has it, the first room for carol is slot 3, after
  // bob.
  install({{"super", "root"}, {""}, {"bob"}});
  ProcessOptions options = program({"-useradd", "carol"});
  options.terminal = true;  // where the prompts show
  Child child(options);
  // The file may be changed only after this prompt has shown: the program is then in the middle of
  // its job, waiting for an answer. An earlier write would test nothing more than a file without a
  // free slot.
  ASSERT_TRUE(child.read_until(kPrompt));
  auto taken = read_bytes(user_file());
  // A second file image is built only for eve's record in slot 1. That record alone is copied into
  // the bytes just read, so the header and the other records stay as they are on disk.
  const auto eve = user_file_bytes(specs_, 1, {{"super", "root"}, {"eve", "e"}, {"bob"}});
  std::copy(eve.begin() + record_at(1), eve.begin() + record_at(2), taken.begin() + record_at(1));
  write_bytes(user_file(), taken);
  child.write("root\n");
  // Each answer is held back until its own prompt has shown, which keeps the program and the test
  // in step.
  ASSERT_TRUE(child.read_until("Please enter new password:"));
  child.write("c\n");
  ASSERT_TRUE(child.read_until("Enter new password again for verification:"));
  child.write("c\n");
  const ProcessResult r = child.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  const auto after = read_bytes(user_file());
  EXPECT_EQ(name_at(after, 1), "eve") << "the other workstation's user stays";
  EXPECT_EQ(name_at(after, 3), "carol");
  // The baseline is `taken`, the file with eve in it, and not the one first installed: the job
  // must add to what the other workstation wrote.
  EXPECT_TRUE(only_slot_changed(taken, after, 3));
}

// The row for 'Bob' answers with two different passwords on purpose. Getting as far as "Sorry, try
// again" shows that the name was not taken for the existing 'bob', and the file still stays
// unchanged like in the other rows. The names and passwords of 25 characters are one above the
// limit of 24.
TEST_F(UserJobsTest, UserAddRefusals) {
  const struct {
    std::string what;
    std::vector<std::string> args;
    std::string input;
    int status;  // 1 refused, 2 bad parameters
    std::string err;
  } cases[] = {
      {"an existing name", {"-useradd", "bob"}, "root\nx\nx\n", 1, script_error("User 'bob' exists")},
      {"the case of an existing name counts", {"-useradd", "Bob"}, "root\nx\ny\n", 1, script_error("Sorry, try again")},
      {"mismatched passwords", {"-useradd", "carol"}, "root\nx\ny\n", 1, script_error("Sorry, try again")},
      {"a password too long",
       {"-useradd", "carol"},
       "root\n" + std::string(25, 'p') + "\n",
       1,
       script_error("Password too long: at most 24 characters")},
      {"a name too long",
       {"-useradd", std::string(25, 'n')},
       "root\n",
       2,
       script_error("A user name has 1 to 24 characters, none of them a control character")},
      {"a control character",
       {"-useradd", "a\tb"},
       "root\n",
       2,
       script_error("A user name has 1 to 24 characters, none of them a control character")},
      {"no name", {"-useradd"}, "", 2, script_error("Please use: bkadmin -useradd uname")},
      {"two names", {"-useradd", "a", "b"}, "", 2, script_error("Please use: bkadmin -useradd uname")},
      {"a wrong password", {"-useradd", "carol"}, "r00t\n", 1, script_error("Invalid password")},
  };
  install({{"super", "root"}, {"bob", "b"}});
  const auto before = read_bytes(user_file());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // As no row may change the file, one installed copy and one snapshot serve them all, and the
    // rows do not depend on their order.
    EXPECT_EQ(read_bytes(user_file()), before);
  }
}

TEST_F(UserJobsTest, UserAddToAFullListSaysSo) {
  std::vector<TestUser> users = {{"super", "root"}};
  // super and u1 to u32766 make 32767 users, none of them with an empty name, so there is neither
  // a free slot nor room at the end.
  for (int i = 1; i < 32767; ++i) users.push_back({"u" + std::to_string(i)});
  install(users);
  const auto before = read_bytes(user_file());
  const ProcessResult r = run({"-useradd", "one-more"}, "root\nx\nx\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, script_error("The list holds 32767 users, as many as it can: nothing was added"));
  EXPECT_EQ(read_bytes(user_file()), before);
}

// ------------------------------------------------------------ -userdel

TEST_F(UserJobsTest, UserDelOfAPlainUserAndOfALoggedInOne) {
  // The log-in file has to exist beforehand, or its absence at the end of the test would prove
  // nothing.
  write_bytes(dir_.file("carol.log"), {1});
  // The count of 5 is wrong on purpose, as only carol's record shows a log-in. Deleting bob must
  // leave the 5 alone; deleting carol must give 0, counted from the records, where simply taking
  // one off would give 4.
  install({{"super", "root"}, {"guest"}, {"bob", "b"}, {"carol", "", 1, 1, k1995, "carol.log"}}, 5);
  const auto before = read_bytes(user_file());
  ProcessResult r = run({"-userdel", "bob"}, "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "User 'bob' deleted\n");
  auto after = read_bytes(user_file());
  // A deleted user's record stays in its place with an empty name, so the slots behind it do not
  // move and -useradd can fill it again.
  EXPECT_EQ(name_at(after, 2), "");
  EXPECT_EQ(after.size(), before.size()) << "the file never shrinks";
  EXPECT_TRUE(only_slot_changed(before, after, 2)) << "a user who was not logged in leaves the count alone";

  r = run({"-userdel", "carol"}, "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // only_slot_changed would not hold for this deletion, because the count in the header changes
  // along with carol's record.
  const auto end = read_bytes(user_file());
  EXPECT_EQ(name_at(end, 3), "");
  EXPECT_EQ(le32(end, record_at(3)), 0u);
  EXPECT_EQ(end[173], 0) << "logged out first: the count is set from the records";
  EXPECT_FALSE(fs::exists(dir_.file("carol.log")));
}

// The program kept on the share beside the user file is never a log-in
// file, whatever a record says; another program there is an ordinary file.
TEST_F(UserJobsTest, ALogOutNeverRemovesTheProgramThatRunsIt) {
  // Both files have the same contents, so only the question which of them is running can make the
  // difference between bob's log-out and carol's.
  fs::copy_file(BKADMIN_PATH, dir_.file("bkadmin"));
  fs::copy_file(BKADMIN_PATH, dir_.file("other.exe"));
  install({{"super", "root"}, {"bob", "", 1, 1, k1995, "bkadmin"}, {"carol", "", 1, 1, k1995, "other.exe"}}, 2);
  ProcessOptions options = program({"-logout", "bob"});
  // The copy beside the user file is the one started. With the program from the build tree, the
  // file that bob's record names would not be the running one.
  options.program = dir_.file("bkadmin");
  ProcessResult r = run_process(options, "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Keeping the file is a notice and no failure: the log-out itself goes through with status 0.
  EXPECT_EQ(r.err, "Log-in file 'bkadmin' kept: it is this program\n");
  EXPECT_TRUE(fs::exists(dir_.file("bkadmin")));
  // The other options are kept, so the running program is still the copy named bkadmin, and
  // other.exe is merely a file beside it.
  options.args = {"-logout", "carol"};
  r = run_process(options, "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(dir_.file("other.exe"))) << "executable, but no kind of the installation's";
}

// 'Bob' is refused as unknown although 'bob' exists: names are compared with their case. An extra
// argument is a usage error with status 2, even if it is only "--", and bob is not deleted.
TEST_F(UserJobsTest, UserDelRefusals) {
  install({{"super", "root"}, {"guest"}, {"bob"}});
  const auto before = read_bytes(user_file());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-userdel", "super"}, 1, script_error("User 'super' cannot be deleted")},
      {{"-userdel", "guest"}, 1, script_error("User 'guest' cannot be deleted")},
      {{"-userdel", "zed"}, 1, script_error("No user named 'zed'")},
      {{"-userdel", "Bob"}, 1, script_error("No user named 'Bob'")},
      {{"-userdel", ""}, 1, script_error("No user named ''")},
      {{"-userdel"}, 2, script_error("Please use: bkadmin -userdel uname")},
      {{"-userdel", "bob", "--"}, 2, script_error("Please use: bkadmin -userdel uname")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessResult r = run(c.args, "root\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_bytes(user_file()), before);
  }
}

// ------------------------------------------------------------ -repair

// Any workstation writes names, and scripts pass them on: a message shows
// no more of one than a record holds, its control bytes escaped.
TEST_F(UserJobsTest, NamesInMessagesAreEscapedAndCut) {
  install({{"super", "root"}});
  // An escape sequence that would clear a terminal, then far more text than a record holds. The
  // length stays below the 131072 bytes that Linux, with its usual 4 KiB pages, allows for a
  // single argument; beyond that the program could not be started at all.
  const std::string name = "\x1B[2J" + std::string(120000, 'x');
  // 27 characters of the name are shown: the escape byte, written as the four characters \x1B,
  // then "[2J" and 23 of the x. The dots stand for the rest.
  const std::string shown = "\\x1B[2J" + std::string(23, 'x') + "...";
  // -setpwd is given a new password too, so that an early end of the input cannot be what makes it
  // fail.
  for (const auto& [job, input] :
       {std::pair{"-logout", "root\n"}, std::pair{"-userdel", "root\n"}, std::pair{"-setpwd", "root\nx\nx\n"}}) {
    SCOPED_TRACE(job);
    const ProcessResult r = run({job, name}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script_error("No user named '" + shown + "'")) << r.err.substr(0, 200);
    // A second limit, apart from the exact text: the 120000 characters must not get through in any
    // form.
    EXPECT_LT(r.err.size(), 400u);
  }
}

// ------------------------------------------------------------ -setpwd

TEST_F(UserJobsTest, SetPwdResetsAnyUsersPasswordAndKeepsTheRestOfTheRecord) {
  // bob's record shows a log-in and names a log-in file, so there is something besides the
  // password that a careless rewrite of the record would lose.
  install({{"super", "root"}, {"guest"}, {"bob", "forgotten", 12345, 3, k1995, "bob.log"}}, 1);
  const struct {
    std::string user;
    std::string superpw;  // super's password as it is before the job
    std::string password;
  } cases[] = {{"bob", "root", "b0b"}, {"guest", "root", "g"}, {"super", "root", "r00t"}, {"bob", "r00t", "again"}};
  // The rows build on each other and their order matters. The third changes super's own password
  // from root to r00t, so the fourth has to answer with r00t.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + " -> " + c.password);
    const auto before = read_bytes(user_file());
    const ProcessResult r = run({"-setpwd", c.user}, c.superpw + "\n" + c.password + "\n" + c.password + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Password set for '" + c.user + "'\n");
    EXPECT_EQ(r.err, "");
    // This runs before `after` is read, so the comparisons below also cover whatever a log-in
    // through logs_in leaves in the file.
    EXPECT_TRUE(logs_in(c.user, c.password));
    const auto after = read_bytes(user_file());
    // The search has no upper bound: it relies on each row naming a user who is in the installed
    // file.
    std::size_t slot = 0;
    while (name_at(after, slot) != c.user) ++slot;
    EXPECT_TRUE(only_slot_changed(before, after, slot));
    EXPECT_EQ(le32(after, record_at(slot)), le32(before, record_at(slot))) << "the log-in stays";
  }
  // Slot 2 is bob's, and the name of his log-in file lies 80 bytes into the record. It has come
  // through two resets of his password.
  EXPECT_EQ(text_at(read_bytes(user_file()), record_at(2) + 80, 128), "bob.log");
}

// The row with a wrong super password gives no further answers and still ends in "Invalid
// password" and not in the message about ended input: super's password is checked before the new
// one is asked for. "root\nx" breaks off within the first new password, which must not be taken as
// an answer.
TEST_F(UserJobsTest, SetPwdRefusals) {
  install({{"super", "root"}, {"bob", "old"}});
  const auto before = read_bytes(user_file());
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  } cases[] = {
      {{"-setpwd", "nobody"}, "root\nx\nx\n", 1, script_error("No user named 'nobody'")},
      {{"-setpwd", "bob"}, "root\nx\ny\n", 1, script_error("Sorry, try again")},
      {{"-setpwd", "bob"}, "wrong\n", 1, script_error("Invalid password")},
      // The input ends before the new password: no empty password is set.
      {{"-setpwd", "bob"}, "root\n", 2, script_error("The input ended before an answer: nothing was changed")},
      {{"-setpwd", "bob"}, "root\nx", 2, script_error("The input ended before an answer: nothing was changed")},
      {{"-setpwd", "bob"}, "", 2, script_error("The input ended before an answer: nothing was changed")},
      {{"-setpwd"}, "", 2, script_error("Please use: bkadmin -setpwd uname")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.input);
    const ProcessResult r = run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_bytes(user_file()), before);
  }
  EXPECT_TRUE(logs_in("bob", "old"));
}

// super's password lost: root, or the account that owns the user file,
// gives it a new one without the old; any other account is refused before
// anything is asked.
TEST_F(UserJobsTest, ResetSuperByRootOrTheOwnerOnly) {
  install({{"super", "lost"}, {"bob", "b"}});
  // Only the new password, twice: the old one is not asked for. The test's own account wrote the
  // file and so owns it, which is enough whether or not it is root.
  ProcessResult r = run({"-resetsuper"}, "n1\nn1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Password reset for 'super'\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(logs_in("super", "n1"));
  EXPECT_TRUE(logs_in("bob", "b"));
  // chown and running as another account both need root. What was checked up to here counts for
  // ordinary accounts too.
  if (geteuid() != 0) GTEST_SKIP() << "the other accounts need root to be taken";
  // The program beside the user file, where another account may run it.
  dir_.open_to_everybody();
  fs::copy_file(BKADMIN_PATH, dir_.file("bkadmin"));
  const auto as_nobody = [&](const std::string& answers) {
    ProcessOptions options = program({"-resetsuper"});
    options.program = dir_.file("bkadmin");
    options.as_nobody = true;
    return run_process(options, answers);
  };
  // 65534 is the usual id of nobody on Linux. It has to be the account that as_nobody runs under,
  // or the next reset would be refused.
  ASSERT_EQ(::chown(user_file().c_str(), 65534, 65534), 0);
  r = as_nobody("n2\nn2\n");
  EXPECT_EQ(r.status, 0) << "the owner: " << r.err;
  EXPECT_TRUE(logs_in("super", "n2"));
  // Ownership goes back to root while the mode opens the file to everybody. The refusal below can
  // then come only from who owns the file, not from a failure to open it.
  ASSERT_EQ(::chown(user_file().c_str(), 0, 0), 0);
  ::chmod(user_file().c_str(), 0666);  // nobody may read and write it, and does not own it
  const auto before = read_bytes(user_file());
  r = as_nobody("n3\nn3\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, script_error("Only root or the owner of tarnwel3.ini may reset super's password"));
  EXPECT_EQ(read_bytes(user_file()), before);
}

// Each case runs -repair once and -verify after it. A mend must be printed once and be gone for
// -verify; what cannot be mended must appear in both outputs in the same words.
TEST_F(UserJobsTest, RepairMendsWhatItCanAndReportsWhatIsLeft) {
  const std::string users = "tarnwel3.ini: ";
  const std::string lib = specs_ + "/a.lib";
  const std::string legacy = specs_ + "/styles.tmp";
  // More users logged in than the count's one signed byte holds.
  std::vector<TestUser> crowd = {{"super", "root"}};
  // With super that makes 131 records, 130 of which show a log-in. The count for them stops at
  // 127, so 127 is correct and left alone, while 5 is mended to 127 and not to 130.
  for (int i = 0; i < 130; ++i) crowd.push_back({"u" + std::to_string(i), "", 1, 1, k1995});
  const struct {
    std::string what;
    std::vector<TestUser> users;
    std::uint8_t count;
    // Puts further files in place, or is empty when the case needs none.
    std::function<void()> also;
    // What -repair prints about its mends, and nothing of it may come back from -verify.
    std::string mended;
    std::string left;  // what -verify finds afterwards, and -repair prints after its mends
  } cases[] = {
      {"nothing to mend", {{"super", "root"}, {"bob", "", 1, 1, k1995}}, 1, {}, "", ""},
      {"a wrong count",
       {{"super", "root"}, {"bob", "", 1, 1, k1995}},
       7,
       {},
       users + "mended: the header counted 7 users logged in, now 1, the records that show a log-in\n",
       ""},
      {"130 logged in, counted 127", crowd, 127, {}, "", ""},
      {"130 logged in, counted 5",
       crowd,
       5,
       {},
       users + "mended: the header counted 5 users logged in, now 127, as many as its byte holds (130 records show "
               "a log-in)\n",
       ""},
      {"a free slot that shows a log-in",
       {{"super", "root"}, {"", "", 0, 0, k1995, "gone.log"}},
       0,
       {},
       users + "mended: record 1, a free slot, showed a log-in: cleared\n",
       ""},
      {"leftovers of saves",
       {{"super", "root"}},
       0,
       [&] {
         // The styles file must exist for styles.twx.ABC123.tmp to count as its leftover. a.lib is
         // there already, written by the loop before this runs.
         write_bytes(specs_ + "/styles.twx", styles_file_bytes({}, 0));
         write_bytes(specs_ + "/a.lib.x1y2z3.tmp", {1});
         write_bytes(specs_ + "/styles.twx.ABC123.tmp", {1});  // as other writers name them
         write_bytes(specs_ + "/notes.tmp", {1});              // somebody's own file: no leftover
         write_bytes(specs_ + "/gone.lib.a1b2c3.tmp", {1});    // no gone.lib: no save of this installation's
         write_bytes(legacy, {1});                             // an earlier version's: its save may be running
       },
       specs_ + "/a.lib.x1y2z3.tmp: mended: removed, left by a save of a.lib that did not finish\n" + specs_ +
           "/styles.twx.ABC123.tmp: mended: removed, left by a save of styles.twx that did not finish\n",
       legacy + ": a temporary file of a save that did not finish (or is running now)\n"},
      {"a damage it only reports",
       {{"super", "root"}},
       0,
       [&] {
         // Overwrites the sound a.lib that the loop has just written with three bytes.
         write_bytes(lib, {1, 0, 9});
       },
       "",
       lib + ": shorter than its 8-byte header\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one directory. A file left by one of them would turn up in the output of the
    // next.
    for (const auto& entry : fs::directory_iterator(specs_)) fs::remove(entry.path());
    install(c.users, c.count);
    write_bytes(lib, spec_library_bytes({{.name = "one", .data = pattern(5, 1)}}, 5));
    // Must come after a.lib is written, as one case replaces that library. Calling an empty
    // std::function would throw, hence the test.
    if (c.also) c.also();
    const ProcessResult r = run({"-repair"}, "root\n");
    // Mending alone still ends with 0; only damage that is left makes the status 1.
    EXPECT_EQ(r.status, c.left.empty() ? 0 : 1);
    EXPECT_EQ(r.out, c.mended + c.left);
    EXPECT_EQ(r.err, "") << "a clean nightly run says nothing on standard error";
    EXPECT_EQ(run({"-verify"}).out, c.left) << "what -repair mended stays mended";
  }
}

TEST_F(UserJobsTest, RepairInADirectoryThatARewrittenTntdirNamesTouchesOnlyScratchFilesAndCreatesNone) {
  // Any workstation can rewrite the header: tntdir points at another
  // account's directory. Only scratch files of a styles file or library
  // there go.
  const TempDir other;
  // The directory in the header is the only link from this user file to the other one; specs_
  // stays out of it.
  auto bytes = user_file_bytes(other.path(), 1, {{"super", "root"}});
  write_bytes(user_file(), bytes);
  ::chmod(user_file().c_str(), 0660);
  // report.q1w2e3.tmp has the form of a scratch file, but report is neither a library nor a styles
  // file. The .lck files must stay too.
  const std::vector<std::string> theirs = {"report.q1w2e3.tmp",    "report.lck", "notes.tmp", "a.lib.lck", "a.lib",
                                           "styles.twx.k9m8n7.tmp"};  // no styles.twx there: no leftover
  for (const std::string& name : theirs) write_bytes(other.file(name), {5});
  // The one file that has to go: a.lib lies beside it, so the name marks it as the scratch file of
  // a library's save.
  write_bytes(other.file("a.lib.x1y2z3.tmp"), {1});
  const ProcessResult r = run({"-repair"}, "root\n");
  EXPECT_EQ(r.out.find("report"), std::string::npos) << r.out;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(other.path())) left.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so both lists are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = theirs;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << "their files stay, no lock file is made, the library's scratch file goes";
  // The names alone would not show a file that was rewritten in place, so the contents are
  // compared as well.
  for (const std::string& name : theirs) EXPECT_EQ(read_bytes(other.file(name)), std::vector<std::uint8_t>{5});
}

TEST_F(UserJobsTest, RepairWhileTheSpecDirectorysNameIsSwappedForALinkTouchesNothingElsewhere) {
  // Another account swaps the spec directory's name for a link to its own
  // directory and back, over and over, while -repair runs: the directory
  // that holds it is one that the sharing accounts may write.
  const TempDir other;
  install({{"super", "root"}});
  ASSERT_EQ(::chmod(fs::path(specs_).parent_path().c_str(), 0777), 0);
  // The other directory also holds an a.lib with a matching scratch file. By name it is a
  // leftover, so a run that followed the link would remove it and be noticed.
  write_bytes(other.file("a.lib"), {5});
  write_bytes(other.file("a.lib.q1w2e3.tmp"), {5});
  write_bytes(specs_ + "/a.lib", {5});
  write_bytes(specs_ + "/a.lib.x1y2z3.tmp", {1});
  const std::string aside = specs_ + ".real";
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    // `stop` is looked at only between passes. A pass moves the directory aside, puts the link in
    // its place, takes the link away and moves the directory back, so the loop does not end
    // halfway through a swap.
    while (!stop) {
      if (::rename(specs_.c_str(), aside.c_str()) != 0) continue;
      (void)::symlink(other.path().c_str(), specs_.c_str());
      (void)::unlink(specs_.c_str());
      (void)::rename(aside.c_str(), specs_.c_str());
    }
  });
  // Many runs, so that the swap meets -repair at different moments. Their results are ignored: a
  // run may find the directory gone or replaced, and only what happens to the files is judged.
  for (int i = 0; i < 200; ++i) (void)run({"-repair"}, "root\n");
  stop = true;
  // The thread must have ended before anything is looked at, since specs_ may name the link or
  // nothing until then.
  swapper.join();
  std::vector<std::string> there;
  for (const auto& entry : fs::directory_iterator(other.path())) there.push_back(entry.path().filename().string());
  std::sort(there.begin(), there.end());
  EXPECT_EQ(there, (std::vector<std::string>{"a.lib", "a.lib.q1w2e3.tmp"})) << "nothing removed or made there";
  // symlink_status does not follow links, so this makes sure that the name stands for the real
  // directory again before the last run.
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(specs_)));
  (void)run({"-repair"}, "root\n");
  EXPECT_FALSE(exists(specs_ + "/a.lib.x1y2z3.tmp")) << "the spec directory's own leftover goes";
}

TEST_F(UserJobsTest, RepairWithTheLockHeldChangesNothing) {
  // The count of 7 over one logged-in user is something -repair would mend to 1. An unchanged file
  // therefore shows that the lock stopped it, not that there was nothing to do.
  install({{"super", "root"}, {"bob", "", 1, 1, k1995}}, 7);
  const auto before = read_bytes(user_file());
  ProcessOptions options = program({"-repair"});
  options.terminal = true;
  Child child(options);
  ASSERT_TRUE(child.read_until(kPrompt));
  // Taken only once the password is being asked for, so the job has started normally and meets the
  // lock after the answer.
  LockHolder other(user_file(), false, 0, 10000);
  ASSERT_TRUE(other.held());
  child.write("root\n");
  ASSERT_TRUE(child.exits_within(20000)) << "no RETURN is waited for";
  const ProcessResult r = child.finish();
  EXPECT_EQ(r.status, 2);
  // The program writes to a terminal here, which turns each newline into a carriage return and a
  // newline.
  EXPECT_EQ(r.err, kPrompt + "\r\nbkadmin: User file busy\r\n");
  EXPECT_EQ(read_bytes(user_file()), before);
}

// ------------------------------------------------------------ -liblist

TEST_F(UserJobsTest, LibraryListingAndDamagedLibraries) {
  install({{"super", "root"}});
  // The second name contains a tab, which also separates the columns of the listing. It has to
  // come out as \t, or a script would see a column too many.
  write_bytes(specs_ + "/sample.lib", spec_library_bytes({{"ALPHA", 0x0000, pattern(10, 1)},
                                                          {"BE\tTA", 0x0003, pattern(5, 2)},
                                                          {"GAMMA", 0x000C, pattern(7, 3)}},
                                                         10, BlockLayout::kScattered));
  ProcessResult r = run({"-liblist", "sample.lib"}, "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Bits 2 and 3 of GAMMA's flags are shown nowhere: a library stores its
  // flags in bits 0 to 2, and no "deleted" at all.
  EXPECT_EQ(r.out, "1\tALPHA\t-\n2\tBE\\tTA\thidden,readonly\n3\tGAMMA\t-\n");
  EXPECT_EQ(r.err, "");
  // A path of its own, as the LIBRARY NAME field takes one.
  EXPECT_EQ(run({"-liblist", specs_ + "/sample.lib"}, "root\n").out, r.out);

  auto damaged = spec_library_bytes({{"A", 0, pattern(3, 1)}, {"B", 0, pattern(3, 2)}}, 3);
  // One byte missing at the end is enough to make the library damaged.
  damaged.resize(damaged.size() - 1);
  write_bytes(specs_ + "/cut.lib", damaged);
  write_bytes(specs_ + "/short.lib", {1, 0});
  const struct {
    const char* name;
    std::string err;
  } cases[] = {
      {"cut.lib", script_error("Library is damaged")},
      {"short.lib", script_error("Library is damaged")},
      {"none.lib", script_error("Unable to open library")},
  };
  for (const auto& c : cases) {
    r = run({"-liblist", c.name}, "root\n");
    EXPECT_EQ(r.status, 2) << c.name;
    // Nothing is listed from a damaged library, not even the entries before the damage, so a
    // script never takes part of a listing for the whole.
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // No input is given, and the answer is still the usage message: the parameters are checked
  // before the password is asked for.
  r = run({"-liblist"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, script_error("Please use: bkadmin -liblist library"));
}

}  // namespace
}  // namespace bk::test
