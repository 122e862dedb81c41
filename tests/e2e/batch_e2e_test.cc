// Batches through the built program, as a script pipes them in: super's
// password first, then the lines.
#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "support/json_line.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

class BatchTest : public ProgramTest {
 protected:
  // Writes the user file and, for each user who has one, the log-in file that the record names.
  // The records hold bare names such as old.lck here, and the files are made in the test
  // directory, where the tests later look for them to be gone.
  void install(const std::vector<TestUser>& users) {
    fs::create_directories(dir_.file("specs"));
    write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, users));
    for (const TestUser& user : users) {
      if (!user.login_file.empty()) write_bytes(dir_.file(user.login_file), {1});
    }
  }
  // The slot counts from 0 and includes free ones; a free slot gives an empty name.
  std::string name_at(std::size_t slot) { return text_at(read_bytes(user_file()), record_at(slot) + 24, 28); }
};

TEST_F(BatchTest, EachJobTakesItsBatchAndSaysHowManyItChanged) {
  install({{"super", "rootpw"}, {"guest"}, {"old", "o", 1, 1, k1995, "old.lck"}});
  // The steps share one user file and build on each other: ann must exist before her password is
  // set. The first input mixes a comment, an empty line, a CRLF ending and a last line without a
  // newline, and still gives exactly three users.
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } steps[] = {
      {{"-useradd", "-"}, "rootpw\n# the new department\nann:Secret1\n\nbea:Secret2\r\ncid:Secret3", "3 users added\n"},
      {{"-setpwd", "-"}, "rootpw\nann:Secret4\nbea:Secret5\n", "2 users set\n"},
      {{"-logout", "-"}, "rootpw\nold\n", "1 user logged out\n"},
      {{"-userdel", "-"}, "rootpw\ncid\nold\n", "2 users deleted\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args[0]);
    const ProcessResult r = run(step.args, step.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, step.out);
    EXPECT_EQ(r.err, "");
    for (const char* secret : {"Secret", "rootpw"}) {
      EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << "no password in any output";
    }
  }
  // New users went into the slots after old's, and deleting him empties slot 2 without moving them
  // down.
  EXPECT_EQ(name_at(3), "ann");
  EXPECT_EQ(name_at(4), "bea");
  EXPECT_EQ(name_at(2), "") << "old was logged out, then deleted";
  EXPECT_FALSE(fs::exists(dir_.file("old.lck")));
}

TEST_F(BatchTest, RefusedLinesAreListedAndNothingIsWritten) {
  install({{"super", "rootpw"}, {"bob", "b"}});
  const auto before = read_bytes(user_file());
  ProcessResult r = run({"-useradd", "-"}, "rootpw\nann:a\nbob:x\nann:y\nno colon\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "line 2: User 'bob' exists\n"
            "line 3: User 'ann' is given on line 1 already\n"
            "line 4: No ':' between the name and the password\n"
            "bkadmin: 3 lines refused: nothing was changed\n");
  EXPECT_EQ(read_bytes(user_file()), before);
  r = run({"-useradd", "-"}, "");
  // An input that ends too early gives 2, as the job could not run; a wrong password below gives
  // 1.
  EXPECT_EQ(r.status, 2) << "no super's password: no batch";
  EXPECT_EQ(r.err, "bkadmin: The input ended before an answer: nothing was changed\n");
  r = run({"-userdel", "-"}, "wrong\nbob\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "bkadmin: Invalid password\n");
  EXPECT_EQ(read_bytes(user_file()), before);
}

// The README's example: every user logged in, from -json -ulist, logged
// out in one batch; the names go out as characters and come back as the
// code page's bytes.
TEST_F(BatchTest, TheUsersThatJsonListsAsLoggedInAreLoggedOutInOneBatch) {
  // Two names test the way out and back: one with the byte 0x82, which must leave as C3 A9, the
  // UTF-8 form of é, and one with a tab inside, which must not split the line. Ann is not logged
  // in and must stay out of the batch.
  install({{"super", "rootpw"},
           {"Jos\x82", "j", 1, 1, k1995, "jose.lck"},
           {"ann"},
           {"tab\tname", "t", 1, 1, k1995, "WS7.TMP"}});
  ProcessOptions list = program({"-json", "-ulist"});
  // Both runs get the same locale, so the names are read back in the encoding in which they were
  // written.
  set_environment(list, "LANG=C.UTF-8");
  const ProcessResult listed = run_process(list, "rootpw\n");
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto users = parse_json_lines(listed.out);
  ASSERT_TRUE(users);
  std::string batch = "rootpw\n";
  for (const JsonObject& user : *users) {
    // A null log-in time marks a user who is not logged in.
    if (user.at("login_time").kind != JsonValue::Kind::kNull) batch += user.at("name").text + "\n";
  }
  EXPECT_EQ(batch, "rootpw\nJos\xC3\xA9\ntab\tname\n");
  ProcessOptions log_out = program({"-logout", "-"});
  set_environment(log_out, "LANG=C.UTF-8");
  const ProcessResult r = run_process(log_out, batch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 users logged out\n");
  const auto after = read_bytes(user_file());
  // The log-in time is the first field of a record, and zero there means logged out. Byte 173 is
  // the header's count, which has to follow.
  EXPECT_EQ(le32(after, record_at(1)), 0u);
  EXPECT_EQ(le32(after, record_at(3)), 0u);
  EXPECT_EQ(after[173], 0);
  EXPECT_FALSE(fs::exists(dir_.file("jose.lck")));
  EXPECT_FALSE(fs::exists(dir_.file("WS7.TMP")));
}

}  // namespace
}  // namespace bk::test
