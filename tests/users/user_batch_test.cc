// Batches of users: checked whole before anything is written, then applied
// as the single jobs apply each line.
#include "users/user_batch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/faulty_platform.h"
#include "support/front_end.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "users/login.h"
#include "users/user_jobs.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

class UserBatchTest : public ::testing::Test {
 protected:
  // An installation in `dir`: the user file, a spec directory beside it,
  // and the log-in files its records name.
  static void install(const TempDir& dir, const std::vector<TestUser>& users, std::uint8_t logged_in = 0) {
    fs::create_directories(dir.file("specs"));
    // The same header in every directory: the spec directory relative.
    auto bytes = user_file_bytes("specs", 1, users);
    bytes[173] = logged_in;
    write_bytes(dir.file("tarnwel3.ini"), bytes);
    for (const TestUser& user : users) {
      if (!user.login_file.empty()) write_bytes(dir.file(user.login_file), {1});
    }
  }
  BatchResult batch(BatchJob job, std::string_view text, const TempDir& dir) {
    UserFile user_file(platform_, dir.file("tarnwel3.ini"));
    return run_batch(user_file, job, parse_batch(text, job, bytes_as_they_come_, *CodePage::named("cp850")));
  }
  BatchResult batch(BatchJob job, std::string_view text) { return batch(job, text, dir_); }
  std::vector<std::uint8_t> file() const { return read_bytes(path_); }
  bool logs_in(const std::string& user, const std::string& password) {
    UserFile user_file(platform_, path_);
    Login login;
    return login_user(
               user_file, user, [&](std::string_view) { return password; }, login)
        .is_ok();
  }
  // The trail's lines with the installation's directory left out.
  std::vector<std::string> trail(const TempDir& dir) {
    std::vector<std::string> lines;
    for (const auto& [kind, line] : platform_.trail_lines) {
      std::string text = line;
      for (std::size_t at; (at = text.find(dir.path())) != std::string::npos;) text.erase(at, dir.path().size());
      lines.push_back(text);
    }
    platform_.trail_lines.clear();
    return lines;
  }

  TempDir dir_;
  std::string path_ = dir_.file("tarnwel3.ini");
  FaultyPlatform platform_;
  const TypedText bytes_as_they_come_{"C"};
};

const std::vector<TestUser> kSite = {{"super", "root"},
                                     {"guest"},
                                     {""},
                                     {"bob", "b", 1, 1, k1995, "bob.lck"},
                                     {""},
                                     {"carol", "c", 1, 1, k1995, "C:\\TMP\\J.LCK"},
                                     {"dan", "d"},
                                     {"erin", "e", 1, 1, k1995}};

// Each job's batch leaves the user file, the log-in files and the trail
// exactly as the same changes made one at a time by the single jobs.
TEST_F(UserBatchTest, EachBatchIsTheSingleJobsOneByOne) {
  const auto none = [](std::string_view) {};
  const struct {
    BatchJob job;
    std::string text;
    std::function<void(UserFile&)> singly;
  } cases[] = {
      {BatchJob::kAdd, "frank:f1\nJos\x82:j2\ngina:g3\nhal:h4\n",
       [](UserFile& f) {
         for (const auto& [name, pw] : {std::pair{"frank", "f1"}, {"Jos\x82", "j2"}, {"gina", "g3"}, {"hal", "h4"}}) {
           EXPECT_TRUE(add_user_by_name(f, name, pw).is_ok());
         }
       }},
      {BatchJob::kSetPassword, "erin:e2\nbob:b2\nsuper:r2\n",
       [](UserFile& f) {
         // The batch goes in slot order.
         for (const auto& [name, pw] : {std::pair{"super", "r2"}, {"bob", "b2"}, {"erin", "e2"}}) {
           EXPECT_TRUE(set_password_by_name(f, name, pw).is_ok());
         }
       }},
      {BatchJob::kDelete, "erin\ncarol\ndan\n",
       [&](UserFile& f) {
         for (const char* name : {"carol", "dan", "erin"}) EXPECT_TRUE(delete_user_by_name(f, name, none).is_ok());
       }},
      {BatchJob::kLogOut, "erin\nbob\ncarol\n",
       [&](UserFile& f) {
         for (const char* name : {"bob", "carol", "erin"}) EXPECT_TRUE(log_out_by_name(f, name, none).is_ok());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TempDir one_by_one;
    install(dir_, kSite, 9);  // a count left wrong: both set it
    install(one_by_one, kSite, 9);
    const BatchResult result = batch(c.job, c.text);
    EXPECT_EQ(result.end, BatchResult::End::kDone) << result.failure;
    EXPECT_EQ(result.done.size(), 3u + (c.job == BatchJob::kAdd));
    EXPECT_TRUE(result.refused.empty() && result.passed_over.empty());
    const std::vector<std::string> batch_trail = trail(dir_);
    UserFile user_file(platform_, one_by_one.file("tarnwel3.ini"));
    c.singly(user_file);
    EXPECT_EQ(file(), read_bytes(one_by_one.file("tarnwel3.ini")));
    EXPECT_EQ(batch_trail, trail(one_by_one));
    for (const char* login_file : {"bob.lck", "C:\\TMP\\J.LCK"}) {
      EXPECT_EQ(exists(dir_.file(login_file)), exists(one_by_one.file(login_file))) << login_file;
    }
  }
  EXPECT_FALSE(exists(dir_.file("bob.lck"))) << "the log out removed it";
}

// Any refusal writes nothing, and every refused line is named, the first
// and the last among them.
TEST_F(UserBatchTest, AnyRefusalWritesNothingAndNamesEveryRefusedLine) {
  const struct {
    BatchJob job;
    std::string text;
    std::vector<LineNote> refused;
  } cases[] = {
      {BatchJob::kAdd,
       "bob:x\nnew1:ok\n\n# a comment\nnew1:again\n:empty\nwaytoolongforausername12345:x\nno colon\n"
       "p:" +
           std::string(25, 'x') + "\nnul:a" + std::string(1, '\0') + "b\ntab\tname:x\nlast:ok\nsuper:x",
       {{1, "User 'bob' exists"},
        {5, "User 'new1' is given on line 2 already"},
        {6, "A user name has 1 to 24 characters, none of them a control character"},
        {7, "A user name has 1 to 24 characters, none of them a control character"},
        {8, "No ':' between the name and the password"},
        {9, "Password too long: at most 24 characters"},
        {10, "A password cannot hold a NUL byte"},
        {11, "A user name has 1 to 24 characters, none of them a control character"},
        {13, "User 'super' exists"}}},
      {BatchJob::kSetPassword,
       "nobody:x\nbob:y\nbob:z",
       {{1, "No user named 'nobody'"}, {3, "User 'bob' is given on line 2 already"}}},
      {BatchJob::kDelete,
       "super\nbob\nguest",
       {{1, "User 'super' cannot be deleted"}, {3, "User 'guest' cannot be deleted"}}},
      {BatchJob::kLogOut,
       "bob\nnobody\nbob\n",
       {{2, "No user named 'nobody'"}, {3, "User 'bob' is given on line 1 already"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    install(dir_, kSite, 3);
    const auto before = file();
    const BatchResult result = batch(c.job, c.text);
    EXPECT_EQ(result.end, BatchResult::End::kRefused);
    EXPECT_EQ(result.refused, c.refused);
    EXPECT_TRUE(result.done.empty());
    EXPECT_EQ(file(), before);
    EXPECT_TRUE(exists(dir_.file("bob.lck")));
    EXPECT_TRUE(platform_.trail_lines.empty());
  }
}

TEST_F(UserBatchTest, LinesAreReadAsTheyComeFromScripts) {
  const CodePage& cp850 = *CodePage::named("cp850");
  const TypedText utf8("C.UTF-8");
  const ParsedBatch parsed =
      parse_batch("# new department\r\n\r\n  \nann:a:b:c\r\nJos\xC3\xA9:p\xC3\xB8\nprice:\xE2\x82\xAC\nlast:l",
                  BatchJob::kAdd, utf8, cp850);
  ASSERT_EQ(parsed.lines.size(), 3u);
  EXPECT_EQ(parsed.lines[0].number, 4u);
  EXPECT_EQ(parsed.lines[0].name, "ann");
  EXPECT_EQ(parsed.lines[0].password, "a:b:c") << "all after the first colon, without the carriage return";
  EXPECT_EQ(parsed.lines[1].name, "Jos\x82");
  EXPECT_EQ(parsed.lines[1].password, "p\x9B");
  EXPECT_EQ(parsed.lines[2].number, 7u);
  EXPECT_EQ(parsed.lines[2].password, "l") << "no line end after the last";
  EXPECT_EQ(parsed.refused, (std::vector<LineNote>{{6, "Character not in code page CP850: (the password)"}}));
  const ParsedBatch names = parse_batch("a:b\n", BatchJob::kDelete, utf8, cp850);
  ASSERT_EQ(names.lines.size(), 1u);
  EXPECT_EQ(names.lines[0].name, "a:b") << "a name a line, whatever it holds";
}

// The room in the list: the free slots, then the end up to 32767 users.
TEST_F(UserBatchTest, ABatchMayFillTheListToItsLastSlotAndNoFurther) {
  std::vector<TestUser> users(32765, TestUser{"u"});
  for (std::size_t i = 0; i < users.size(); ++i) users[i].name = "u" + std::to_string(i);
  users[0] = {"super"};
  users[7] = {""};  // one free slot
  install(dir_, users);
  const auto before = file();
  BatchResult result = batch(BatchJob::kAdd, "a:1\nb:2\nc:3\nd:4\n");
  EXPECT_EQ(result.end, BatchResult::End::kRefused);
  EXPECT_EQ(result.refused,
            (std::vector<LineNote>{{4, "The list holds 32767 users, as many as it can: nothing was added"}}));
  EXPECT_EQ(file(), before);
  result = batch(BatchJob::kAdd, "a:1\nb:2\nc:3\n");
  EXPECT_EQ(result.end, BatchResult::End::kDone);
  const auto after = file();
  ASSERT_EQ(after.size(), record_at(32767));
  EXPECT_EQ(text_at(after, record_at(7) + 24, 28), "a") << "the free slot first";
  EXPECT_EQ(text_at(after, record_at(32766) + 24, 28), "c");
  EXPECT_TRUE(logs_in("c", "3"));
}

// A write that fails part way ends the pass: what was done is listed and
// whole, the rest is not written, and the same batch run again finishes
// the rest, passing over what is so already.
TEST_F(UserBatchTest, AFailurePartWayListsWhatWasDoneAndARunAgainFinishesTheRest) {
  const struct {
    BatchJob job;
    std::string text;
    std::size_t done_first;
  } cases[] = {
      {BatchJob::kAdd, "frank:f\ngina:g\nhal:h\nivy:i\n", 2},  // both free slots, then the appends fail
      {BatchJob::kSetPassword, "super:s2\nbob:b2\ndan:d2\n", 1},
      {BatchJob::kDelete, "bob\ncarol\ndan\n", 1},
      {BatchJob::kLogOut, "bob\ncarol\nerin\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    install(dir_, kSite, 3);
    // The first record written goes; the next write fails, as a full disk.
    int writes = 0;
    platform_.after_write = [&] {
      if (++writes == static_cast<int>(c.job == BatchJob::kAdd ? 2 : c.job == BatchJob::kSetPassword ? 1 : 2)) {
        platform_.write_budget = 0;
      }
    };
    BatchResult result = batch(c.job, c.text);
    platform_.after_write = [] {};
    platform_.write_budget.reset();
    EXPECT_EQ(result.end, BatchResult::End::kFailed);
    EXPECT_EQ(result.done.size(), c.done_first) << result.failure;
    EXPECT_NE(result.failure.find("Error writing user file"), std::string::npos) << result.failure;
    result = batch(c.job, c.text);
    EXPECT_EQ(result.end, BatchResult::End::kDone) << result.failure;
    EXPECT_EQ(result.passed_over.size(), c.done_first);
    EXPECT_EQ(result.done.size() + c.done_first, c.job == BatchJob::kAdd ? 4u : 3u);
    if (c.job == BatchJob::kAdd) EXPECT_TRUE(logs_in("ivy", "i"));
  }
}

// A read that fails in the scan writes nothing.
TEST_F(UserBatchTest, AReadErrorBeforeTheWritesChangesNothing) {
  install(dir_, kSite, 3);
  const auto before = file();
  for (const BatchJob job : {BatchJob::kAdd, BatchJob::kSetPassword, BatchJob::kDelete, BatchJob::kLogOut}) {
    platform_.read_calls = 0;
    platform_.fail_read_at = 1;  // the records, after the header
    const BatchResult result = batch(job, job == BatchJob::kAdd || job == BatchJob::kSetPassword ? "bob:x\n" : "bob\n");
    EXPECT_EQ(result.end, BatchResult::End::kFailed);
    EXPECT_NE(result.failure.find("Error reading user file"), std::string::npos) << result.failure;
    EXPECT_EQ(file(), before);
  }
}

// Another process records log-ins in the same records all the while: its
// last log-in in each survives the batch, and so does each new password.
TEST_F(UserBatchTest, AFrontEndLoggingInMeanwhileLosesNothing) {
  std::vector<TestUser> users = {{"super", "root"}};
  std::vector<std::uint32_t> slots;
  for (int i = 1; i < 120; ++i) {
    users.push_back({"u" + std::to_string(i), "old"});
    if (i % 10 == 0) slots.push_back(static_cast<std::uint32_t>(i));  // inside the first 10 000 bytes and beyond
  }
  install(dir_, users);
  FrontEnd front_end(path_, slots);
  // Under way before the first batch: its first log-in is in the file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (le32(file(), record_at(slots[1])) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int round = 0; round < 10; ++round) {
    std::string text;
    for (int i = 1; i < 120; ++i) text += "u" + std::to_string(i) + ":new" + std::to_string(round * 1000 + i) + "\n";
    const BatchResult result = batch(BatchJob::kSetPassword, text);
    EXPECT_EQ(result.end, BatchResult::End::kDone) << result.failure;
  }
  long writes = 0;
  const std::map<std::uint32_t, LoginFields> last = front_end.stop(&writes);
  ASSERT_GT(writes, 0);
  const auto after = file();
  for (const auto& [slot, fields] : last) {
    EXPECT_EQ(le32(after, record_at(slot)), fields.login_time) << slot;
    EXPECT_EQ(text_at(after, record_at(slot) + 80, 128), fields.login_file) << slot;
  }
  for (int i = 1; i < 120; ++i) {
    EXPECT_EQ(password_of(after, record_at(static_cast<std::size_t>(i))), "new" + std::to_string(9000 + i));
  }
}

}  // namespace
}  // namespace bk::test
