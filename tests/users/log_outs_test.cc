#include "users/log_outs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ui/error_help.h"
#include "users/user_editor_fixture.h"
#include "users/user_jobs.h"
#include "users/user_names.h"

namespace bk::test {
namespace {

constexpr std::uint32_t k2000 = 947056089;   // 5 January 2000 7:08:09
constexpr std::uint32_t k2001 = 1009843199;  // 31 December 2001 23:59:59

TEST(LogoutLine, DateTimeAndTheCutOfLongLogInFiles) {
  const auto t = [](int y, int mo, int d, int h, int mi, int s) {
    return std::optional<CalendarTime>(CalendarTime{y, mo, d, h, mi, s});
  };
  struct Case {
    std::string name;
    std::string file;
    std::optional<CalendarTime> at;
    std::string line;
  } cases[] = {
      {.name = "alice", .at = t(1995, 3, 7, 9, 5, 2), .line = "alice - 3/07/95 9:05:02"},
      {.name = "bob",
       .file = "F:\\WORK\\BOB.TMP",
       .at = t(2001, 12, 31, 23, 59, 59),
       .line = "bob - 12/31/01 23:59:59 - F:\\WORK\\BOB.TMP"},
      {.name = "y2k", .at = t(2000, 1, 5, 7, 8, 9), .line = "y2k - 1/05/00 7:08:09"},
      // 38 characters fit whole, however long the line; 39 are cut at the
      // front so that the line is 76 long.
      {.name = "u",
       .file = std::string(38, 'f'),
       .at = t(1995, 3, 7, 9, 5, 2),
       .line = "u - 3/07/95 9:05:02 - " + std::string(38, 'f')},
      {.name = std::string(27, 'n'),
       .file = "0123456789" + std::string(29, 'f'),
       .at = t(1995, 3, 7, 9, 5, 2),
       .line = std::string(27, 'n') + " - 3/07/95 9:05:02 - " + std::string(28, 'f')},
      {.name = "lost", .at = std::nullopt, .line = "lost - (time unknown)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logout_line({.name = c.name, .login_file = c.file, .login = c.at}, 80), c.line) << c.line;
  }
  const std::string long_name(27, 'n'), long_file = "0123456789" + std::string(29, 'f');
  EXPECT_EQ(logout_line({.name = long_name, .login_file = long_file, .login = t(1995, 3, 7, 9, 5, 2)}, 80).size(), 76u);
}

class LogOutsTest : public UserEditorTest {
 protected:
  void run() {
    UserFile user_file(platform_, path_);
    run_log_outs(context_, user_file);
  }
  // Picks the `index`-th line of the list and accepts the form.
  void log_out(int index) {
    terminal_.press(KeyCode::kPick);
    terminal_.press(KeyCode::kDown, index);
    terminal_.press(KeyCode::kEnter);
    terminal_.press(KeyCode::kEnter);
  }
  std::string login_file() const { return dir_.file("bob.tmp"); }

  std::vector<std::uint8_t> before_;
};

TEST_F(LogOutsTest, OnlyLoggedInUsersInFileOrder) {
  write_users({{"super"},
               {"alice", "", 1, 1, k1995},
               {"guest"},
               {"bob", "", 1, 1, k2001, "F:\\WORK\\BOB.TMP"},
               {"", "", 0, 0, k2000, "LEFT"},  // a free slot that shows a log-in: nobody to log out
               {"carol", "", 1, 1, k2000}});
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] {
    EXPECT_EQ(row(1), " alice - 3/07/95 9:05:02");
    EXPECT_EQ(row(2), " bob - 12/31/01 23:59:59 - F:\\WORK\\BOB.TMP");
    EXPECT_EQ(row(3), " carol - 1/05/00 7:08:09");
    EXPECT_EQ(row(4), "");
  });
  terminal_.press(KeyCode::kEscape);
  terminal_.press(KeyCode::kEscape);
  const auto before = file();
  run();
  EXPECT_EQ(file(), before);
}

TEST_F(LogOutsTest, LogOutClearsTheRecordSetsTheCountThenRemovesTheFile) {
  // Whatever the count was (right, too high, too low), it is set to the
  // records that show a log-in: carol's.
  for (const std::uint8_t count : {std::uint8_t{2}, std::uint8_t{9}, std::uint8_t{0}}) {
    SCOPED_TRACE(count);
    write_bytes(login_file(), {1, 2, 3});
    write_users({{"super"}, {"bob", "pw", 9, 5, k2001, login_file()}, {"carol", "", 1, 1, k1995}}, count);
    auto before = file();
    log_out(0);
    run();
    const auto after = file();
    EXPECT_EQ(after[173], 1);
    const std::size_t r = record_at(1);
    EXPECT_EQ(le32(after, r), 0u);
    EXPECT_EQ(text_at(after, r + 80, 128), "");
    // Only the log-in fields changed.
    before[173] = after[173];
    std::fill(before.begin() + r, before.begin() + r + 4, 0);
    std::fill(before.begin() + r + 80, before.begin() + r + 208, 0);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(login_file()));
  }
}

// Any workstation can write a record, so the log-in file it names is
// removed only where a workstation's own log-in file can lie; any name the
// front end gives one there is ordinary, whatever it ends with.
TEST_F(LogOutsTest, TheLogInFileIsRemovedOnlyInsideTheInstallation) {
  namespace fs = std::filesystem;
  const TempDir outside;
  const std::string specs = dir_.file("specs");
  fs::create_directories(specs);
  fs::create_directories(dir_.file("logins"));
  fs::create_directories(outside.file("d"));
  fs::create_directory_symlink(outside.file("d"), dir_.file("linked"));
  fs::create_directory(dir_.file("adir"));
  fs::create_directory(dir_.file("kinds"));
  fs::create_directory(dir_.file("pool"));  // holds a library: a spec directory, whatever the header names
  fs::create_directory(dir_.file("shut"));
  fs::create_directory(dir_.file("sticky"));
  fs::permissions(dir_.file("sticky"), fs::perms(01777));
  ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0644), 0);
  // Directories of other accounts need root to be made.
  const bool root = geteuid() == 0;
  constexpr uid_t kOther = 65534;
  struct stat user_file_is {};
  if (root) {
    for (const char* d : {"locked", "group", "open"}) fs::create_directory(dir_.file(d));
    ASSERT_EQ(chown(dir_.file("locked").c_str(), kOther, kOther), 0);  // 0700, another account's
    fs::permissions(dir_.file("locked"), fs::perms(0700));
  }
  const struct Case {
    std::string login_file;
    std::string path;          // what it names, as this test sees it
    std::string kept_because;  // empty: removed
    bool needs_root = false;
  } cases[] = {
      {"ws1.log", dir_.file("ws1.log"), ""},  // from the user file's directory, not the current one
      {"logins/./ws2.log", dir_.file("logins/ws2.log"), ""},
      {dir_.file("logins/ws3.log"), dir_.file("logins/ws3.log"), ""},
      // The names the front end and the README give log-in files.
      {"guest.lck", dir_.file("guest.lck"), ""},
      {"carol.lck", dir_.file("carol.lck"), ""},
      {"C:\\TMP\\J.LCK", dir_.file("C:\\TMP\\J.LCK"), ""},
      {"logins/WS7.TMP", dir_.file("logins/WS7.TMP"), ""},
      {"x.ab12cd.tmp", dir_.file("x.ab12cd.tmp"), ""},
      {"styles.bak.toolong", dir_.file("styles.bak.toolong"), ""},
      {"smb.log", dir_.file("smb.log"), ""},  // 0744, as an SMB server shows its clients' files
      {"sticky/mine.log", dir_.file("sticky/mine.log"), ""},
      {outside.file("x.log"), outside.file("x.log"), "it lies outside the directory of the user file"},
      {"../" + fs::path(outside.path()).filename().string() + "/x.log", outside.file("x.log"),
       "its path goes up a directory (\"..\")"},
      {"linked/y.log", outside.file("d/y.log"), "a part of its path is a symbolic link or no directory"},
      {"last.log", dir_.file("last.log"), "it is a symbolic link"},
      {"tarnwel3.ini", path_, "it is the user file"},
      {"hard.log", dir_.file("hard.log"), "it is the user file"},
      {"specs/a.lib", specs + "/a.lib", "it lies in the spec directory"},
      {specs + "/tarnweln.hlp", specs + "/tarnweln.hlp", "it lies in the spec directory"},
      {"adir", dir_.file("adir"), "it is not a regular file"},
      {"fifo", dir_.file("fifo"), "it is not a regular file"},
      // Any workstation can rewrite the header's tntdir: the installation's
      // kinds of file, by their exact names, stay wherever they are.
      {"kinds/copy.lib", dir_.file("kinds/copy.lib"), "it is one of the installation's kinds of file"},
      {"kinds/styles.twx.A1b2c3.tmp", dir_.file("kinds/styles.twx.A1b2c3.tmp"),
       "it is one of the installation's kinds of file"},
      {"kinds/Work.LIB.zz9y8x.tmp", dir_.file("kinds/Work.LIB.zz9y8x.tmp"),
       "it is one of the installation's kinds of file"},
      {"kinds/styles.twx.lck", dir_.file("kinds/styles.twx.lck"), "it is one of the installation's kinds of file"},
      {"kinds/a.lib.lck", dir_.file("kinds/a.lib.lck"), "it is one of the installation's kinds of file"},
      {"kinds/styles.bak", dir_.file("kinds/styles.bak"), "it is one of the installation's kinds of file"},
      {"kinds/styles.bak.Q1w2e3", dir_.file("kinds/styles.bak.Q1w2e3"),
       "it is one of the installation's kinds of file"},
      {"kinds/site.hlp", dir_.file("kinds/site.hlp"), "it is one of the installation's kinds of file"},
      {"pool/ws9.log", dir_.file("pool/ws9.log"), "its directory holds the installation's files"},
      {"shut/ws.log", dir_.file("shut/ws.log"), "its directory is not the installation's to write"},
      {"locked/ws.log", dir_.file("locked/ws.log"), "its directory is not the installation's to write", true},
      {"group/ws.log", dir_.file("group/ws.log"), "", true},  // another account's, writable by the group
      {"open/ws.log", dir_.file("open/ws.log"), "", true},    // another account's, writable by all
      {"sticky/other.log", dir_.file("sticky/other.log"), "another account's file in a sticky directory", true},
  };
  // Every way a user is logged out: the LOGOUT form, -logout, -userdel and
  // the deletion of a logged-in user in USER NAMES.
  enum class Way { kForm, kLogOutJob, kDeleteJob, kUserNames };
  const std::pair<Way, const char*> ways[] = {{Way::kForm, "LOGOUT form: "},
                                              {Way::kLogOutJob, "-logout: "},
                                              {Way::kDeleteJob, "-userdel: "},
                                              {Way::kUserNames, "USER NAMES: "}};
  for (const auto& [way, way_name] : ways) {
    for (const Case& c : cases) {
      if (c.needs_root && !root) continue;
      SCOPED_TRACE(way_name + c.login_file);
      fs::permissions(dir_.file("shut"), fs::perms(0755));
      for (const Case& other : cases) {
        if (other.needs_root && !root) continue;
        const std::string parent = fs::path(other.path).parent_path().string();
        if (other.path != path_ && fs::is_directory(parent) && !fs::is_symlink(fs::path(other.path)) &&
            !fs::is_directory(other.path) && other.path != dir_.file("fifo") && other.path != dir_.file("hard.log")) {
          write_bytes(other.path, {7});
        }
      }
      write_bytes(dir_.file("pool/x.lib"), {7});
      write_bytes(outside.file("d/y.log"), {7});
      fs::permissions(dir_.file("smb.log"), fs::perms(0744));
      // Log-in files are removed by the installation's accounts, which
      // write the user file's directory; a directory shut to its owner is
      // no place of theirs (root alone could remove from it).
      fs::permissions(dir_.file("shut"), fs::perms(0555));
      write_bytes(path_, user_file_bytes(specs, 1, {{"super"}, {"bob", "", 1, 1, k1995, c.login_file}}));
      ASSERT_EQ(stat(path_.c_str(), &user_file_is), 0);
      if (root) {
        ASSERT_EQ(chown(dir_.file("group").c_str(), kOther, user_file_is.st_gid), 0);
        fs::permissions(dir_.file("group"), fs::perms(0770));
        ASSERT_EQ(chown(dir_.file("open").c_str(), kOther, kOther), 0);
        fs::permissions(dir_.file("open"), fs::perms(0777));
        for (const char* f : {"group/ws.log", "open/ws.log", "sticky/other.log"}) {
          ASSERT_EQ(chown(dir_.file(f).c_str(), kOther, kOther), 0);
        }
      }
      fs::remove(dir_.file("last.log"));
      fs::create_symlink(outside.file("x.log"), dir_.file("last.log"));
      fs::remove(dir_.file("hard.log"));
      fs::create_hard_link(path_, dir_.file("hard.log"));
      std::string warned;
      const auto warn = [&](std::string_view text) { warned += text; };
      UserFile user_file(platform_, path_);
      platform_.trail_lines.clear();
      // The menus say which log-in file was kept, and why.
      const auto kept_notice = [&] {
        if (c.kept_because.empty()) return;
        terminal_.then([&] {
          const std::string shown = row(23);
          EXPECT_EQ(shown.rfind("Log-in file '", 0), 0u) << shown;
          EXPECT_TRUE(shown.ends_with("' kept: " + c.kept_because)) << shown;
        });
        terminal_.press(KeyCode::kEnter);
      };
      switch (way) {
        case Way::kForm:
          log_out(0);
          kept_notice();
          run();
          break;
        case Way::kLogOutJob: EXPECT_TRUE(log_out_by_name(user_file, "bob", warn).is_ok()); break;
        case Way::kDeleteJob: EXPECT_TRUE(delete_user_by_name(user_file, "bob", warn).is_ok()); break;
        case Way::kUserNames:
          remove(terminal_, "bob");
          terminal_.press(KeyCode::kEscape);
          kept_notice();
          run_user_names(context_, user_file);
          break;
      }
      EXPECT_EQ(le32(file(), record_at(1)), 0u) << "logged out all the same";
      EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), !c.kept_because.empty());
      const bool job = way == Way::kLogOutJob || way == Way::kDeleteJob;
      EXPECT_EQ(warned, !job || c.kept_because.empty()
                            ? ""
                            : "Log-in file '" + escape_text(c.login_file) + "' kept: " + c.kept_because + "\n");
      const auto trail = std::find_if(platform_.trail_lines.begin(), platform_.trail_lines.end(),
                                      [](const auto& line) { return line.second.starts_with("user logged out"); });
      ASSERT_NE(trail, platform_.trail_lines.end());
      EXPECT_NE(trail->second.find(c.kept_because.empty() ? std::string(" removed") : " kept: " + c.kept_because),
                std::string::npos)
          << trail->second;
    }
  }
  EXPECT_EQ(read_bytes(outside.file("x.log")), std::vector<std::uint8_t>{7}) << "never through the link";
  EXPECT_TRUE(errors_.empty());
}

TEST_F(LogOutsTest, RefusedLockAsksAndNChangesNothing) {
  write_bytes(login_file(), {1});
  write_users({{"super"}, {"bob", "", 1, 1, k1995, login_file()}}, 1);
  const auto before = file();
  {
    LockHolder other(path_, false, 5000, 1);  // another workstation reads the file
    ASSERT_TRUE(other.held());
    log_out(0);
    terminal_.then([&] { EXPECT_EQ(row(23), "Unable to lock user file. Try again ? (Y/N)"); });
    terminal_.type("y");
    terminal_.then([&] { EXPECT_EQ(row(23), "Unable to lock user file. Try again ? (Y/N)"); });
    terminal_.type("n");
    terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 6), "LOGOUT") << "the form stays"; });
    terminal_.press(KeyCode::kEscape);
    run();
  }
  EXPECT_EQ(file(), before);
  EXPECT_TRUE(std::filesystem::exists(login_file())) << "nothing is deleted before the record is written";
}

// A line longer than the USER field shows from its start after the pick:
// the name of whom Enter will log out is what the administrator sees.
TEST_F(LogOutsTest, ThePickedLineShowsItsUserName) {
  write_users({{"super"}, {"bob", "", 1, 1, k2001, "F:\\" + std::string(60, 'W')}});
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 25), "LOGOUT USER bob - 12/31/0"); });
  terminal_.press(KeyCode::kEscape);
  run();
}

TEST_F(LogOutsTest, TheLinePickedChoosesItsUserByPosition) {
  // Two lines alike, and one longer than the selection: each picks its own user.
  const std::string long_name(27, 'z');
  const TestUser twin{"bob", "", 1, 1, k1995, "F"};
  write_users({{"super"}, twin, twin, {long_name, "", 1, 1, k2001, std::string(60, 'L')}});
  log_out(1);
  run();
  EXPECT_EQ(le32(file(), record_at(1)), k1995) << "the first bob stays logged in";
  EXPECT_EQ(le32(file(), record_at(2)), 0u);
  log_out(1);  // the list is read again: the first bob, then the long line
  run();
  EXPECT_EQ(le32(file(), record_at(3)), 0u) << "the long line's user";
  EXPECT_EQ(le32(file(), record_at(1)), k1995);
}

TEST_F(LogOutsTest, FailedWriteIsShownAndTheFormStaysToTryAgain) {
  // A write of the record or of the count that fails: error 11, the form
  // stays; accepted again, the user is logged out and the count lowered
  // exactly once. A failed record write deletes nothing; once the record
  // is cleared the log out stands (the log-in file goes) and only the
  // count is left to set.
  const Fault faults[] = {
      {"record, disk full", disk_full_after(0), kErrorWriteUserFile},
      {"record, cut short",
       [](FaultyPlatform& p) {
         p.short_write_at = p.write_calls;
         p.short_write_bytes = 2;  // inside the log-in time: neither record
       },
       kErrorWriteUserFile},
      {"count", disk_full_after(208), kErrorWriteUserFile},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    write_bytes(login_file(), {1});
    write_users({{"super"}, {"bob", "", 1, 1, k1995, login_file()}}, 2);
    errors_.clear();
    terminal_.press(KeyCode::kPick);
    terminal_.press(KeyCode::kEnter);
    terminal_.then([&] { fault.arm(platform_); });
    terminal_.press(KeyCode::kEnter);  // accepted: a write fails
    terminal_.then([&] {
      EXPECT_EQ(row(23), "Error writing user file");
      platform_ = FaultyPlatform();
    });
    terminal_.press(KeyCode::kEnter);
    const bool record_cleared = std::string(fault.what) == "count";
    terminal_.then([&, record_cleared] {
      EXPECT_EQ(file()[173], 2);
      EXPECT_EQ(std::filesystem::exists(login_file()), !record_cleared);
    });
    terminal_.press(KeyCode::kEnter);  // the same line, tried again
    run();
    EXPECT_EQ(errors_, std::vector<int>{fault.error});
    EXPECT_EQ(le32(file(), record_at(1)), 0u);
    EXPECT_EQ(file()[173], 0) << "nobody shows a log-in any more";
    EXPECT_FALSE(std::filesystem::exists(login_file()));
  }
}

TEST_F(LogOutsTest, AWriteTheDriveCarriedOutButAnsweredWithAnErrorIsDone) {
  // Every flush fails, but the record and the count read back are new:
  // the user is logged out, and no error is shown.
  write_bytes(login_file(), {1});
  write_users({{"super"}, {"bob", "", 1, 1, k1995, login_file()}}, 1);
  terminal_.then([&] { failing_sync(platform_); });
  log_out(0);
  run();
  EXPECT_EQ(errors_, std::vector<int>{});
  EXPECT_EQ(le32(file(), record_at(1)), 0u);
  EXPECT_EQ(file()[173], 0);
  EXPECT_FALSE(std::filesystem::exists(login_file()));
}

TEST_F(LogOutsTest, AListThatFailsToReadAtALaterPieceIsError16AndNobodyIsOffered) {
  std::vector<TestUser> users(1500, TestUser{"u", "", 1, 1, k1995});
  for (std::size_t i = 0; i < users.size(); ++i) users[i].name = "u" + std::to_string(i);
  write_users(users, 127);
  const auto before = file();
  platform_.fail_read_at = 1;  // the second piece: the first was read
  run();
  EXPECT_EQ(errors_, std::vector<int>{kErrorReadFile});
  EXPECT_EQ(file(), before);
}

TEST_F(LogOutsTest, ChangesMadeMeanwhileSurviveTheLogOut) {
  write_users({{"super"}, {"bob", "old", 1, 1, k1995}}, 1);
  // The list was read; bob changes his password at another workstation
  // before the administrator accepts.
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { write_from_other_process(record_at(1), user_record_bytes({"bob", "new", 4242, 3, k1995}, 1)); });
  terminal_.press(KeyCode::kEnter);
  run();
  const auto b = file();
  EXPECT_EQ(le32(b, record_at(1)), 0u);
  EXPECT_EQ(le32(b, record_at(1) + 4), 4242u);
  EXPECT_EQ(le16(b, record_at(1) + 8), 3);
  EXPECT_EQ(password_of(b, record_at(1)), "new");
}

// The chosen user's slot was given to another user meanwhile: nothing is
// written, and the administrator is told.
TEST_F(LogOutsTest, TheLogInFileRemovedIsTheOneTheRecordNamesWhenItIsCleared) {
  const std::string first = dir_.file("first.tmp"), second = dir_.file("second.tmp");
  for (const std::string& now : {second, std::string()}) {
    SCOPED_TRACE(now.empty() ? "no log-in file now" : "another log-in file now");
    write_bytes(first, {1});
    write_bytes(second, {2});
    write_users({{"super"}, {"bob", "", 1, 1, k1995, first}}, 1);
    // Listed with its first log-in file; bob logs in again at another
    // workstation before the administrator accepts.
    terminal_.press(KeyCode::kPick);
    terminal_.press(KeyCode::kEnter);
    terminal_.then([&] {
      write_from_other_process(record_at(1), user_record_bytes({"bob", "", 1, 1, k2001, now}, 1));
    });
    terminal_.press(KeyCode::kEnter);
    run();
    EXPECT_EQ(le32(file(), record_at(1)), 0u);
    EXPECT_TRUE(std::filesystem::exists(first)) << "the file of the earlier log-in is no longer his";
    EXPECT_EQ(std::filesystem::exists(second), now != second);
  }
}

TEST_F(LogOutsTest, AUserWhoseSlotChangedMeanwhileIsReported) {
  write_users({{"super"}, {"bob", "", 1, 1, k1995}}, 1);
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    write_from_other_process(record_at(1), user_record_bytes({"eve", "e", 7, 1, k2000, "E"}, 1));
    before_ = file();
  });
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(23), "User was changed by another workstation"); });
  terminal_.press(KeyCode::kEnter);
  run();
  EXPECT_EQ(errors_, std::vector<int>{kErrorChangedUser});
  EXPECT_EQ(file(), before_) << "eve's record is as her workstation left it";
}

TEST_F(LogOutsTest, AUserWhoLoggedOutMeanwhileIsNotCountedOutTwice) {
  write_users({{"super"}, {"bob", "", 1, 1, k1995}, {"carol", "", 1, 1, k2000}}, 2);
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kEnter);
  // bob logs out at his workstation, which lowers the count itself.
  terminal_.then([&] {
    write_from_other_process(record_at(1), user_record_bytes({"bob", "", 1, 1, 0, "kept by the workstation"}, 1));
    write_from_other_process(173, {1});
    before_ = file();
  });
  terminal_.press(KeyCode::kEnter);
  run();
  EXPECT_EQ(file(), before_) << "carol is still logged in and counted; bob's record is as his workstation left it";
}

TEST_F(LogOutsTest, InterruptedLogOutLeavesEachPartOldOrNewAndTheNextOneMendsTheCount) {
  write_users({{"super"}, {"bob", "", 1, 1, k1995}, {"carol", "", 1, 1, k1995}}, 2);
  const auto original = file();
  auto flow = [&](Platform& platform) {
    HeadlessSession session(platform);
    session.terminal.press(KeyCode::kPick);
    session.terminal.press(KeyCode::kEnter);
    session.terminal.press(KeyCode::kEnter);
    UserFile user_file(platform, path_);
    run_log_outs(session.context, user_file);
  };
  flow(platform_);
  const auto done = file();
  ASSERT_EQ(le32(done, record_at(1)), 0u);
  for (int writes = 1; writes <= 2; ++writes) {
    write_bytes(path_, original);
    EXPECT_TRUE(killed_during(writes, [&](FaultyPlatform& platform) { flow(platform); }));
    const auto now = file();
    const auto slice = [](const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
      return std::vector<std::uint8_t>(b.begin() + from, b.begin() + to);
    };
    for (const auto& [from, to] :
         {std::pair{std::size_t{0}, std::size_t{176}}, std::pair{record_at(1), record_at(2)}}) {
      EXPECT_TRUE(slice(now, from, to) == slice(original, from, to) || slice(now, from, to) == slice(done, from, to))
          << "bytes " << from << " after write " << writes;
    }
    EXPECT_TRUE(writes == 2 || now[173] == 2) << "the count is set only after the record is written";
    // The next log out, of whoever is first in the list now, sets the count
    // right, however the crash left it.
    flow(platform_);
    const auto healed = file();
    int showing = 0;
    for (std::size_t slot = 1; slot <= 2; ++slot) showing += le32(healed, record_at(slot)) != 0 ? 1 : 0;
    EXPECT_EQ(healed[173], showing) << "after write " << writes;
  }
}

}  // namespace
}  // namespace bk::test
