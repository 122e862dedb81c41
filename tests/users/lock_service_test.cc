// A drive whose lock service fails (ENOLCK, as an NFS mount without its
// lock daemon answers) is no busy file: every job and menu that locks says
// that locks do not work there, and writes nothing.
#include <functional>

#include "ui/error_help.h"
#include "users/change_password.h"
#include "users/log_outs.h"
#include "users/login.h"
#include "users/user_editor_fixture.h"
#include "users/user_file_check.h"
#include "users/user_jobs.h"
#include "users/user_listing.h"
#include "users/user_names.h"

namespace bk::test {
namespace {

// The tail after the colon is the C library's text for ENOLCK. The menus show only the part before
// it, so their checks below spell out the shorter text.
const std::string kNoLocks = "Locks do not work on this drive: No locks available";

class LockServiceTest : public UserEditorTest {
 protected:
  // Only bob, in slot 2, shows a log-in, so the count is 1 and LOG OUTS has one line to offer. The
  // image is taken before a test arms the failure.
  void SetUp() override {
    write_users({{"super"}, {"guest"}, {"bob", "", 1, 1, 794567102}}, 1);
    before_ = file();
  }
  std::vector<std::uint8_t> before_;
};

TEST_F(LockServiceTest, JobsSayThatLocksDoNotWorkAndWriteNothing) {
  const struct {
    const char* job;
    std::function<Status(UserFile&)> run;
  } jobs[] = {
      {"log-in",
       [](UserFile& f) {
         Login login;
         return login_user(
             f, "super", [](std::string_view) { return std::string(); }, login);
       }},
      {"-ulist", [](UserFile& f) { return list_users(f, [](std::string_view) {}); }},
      {"-logout", [](UserFile& f) { return log_out_by_name(f, "bob", [](std::string_view) {}); }},
      {"-useradd", [](UserFile& f) { return add_user_by_name(f, "carol", "c"); }},
      {"-userdel", [](UserFile& f) { return delete_user_by_name(f, "bob"); }},
  };
  platform_.lock_service_fails = true;
  for (const auto& j : jobs) {
    SCOPED_TRACE(j.job);
    // A fresh UserFile for each job keeps state left by the job before from deciding the result.
    UserFile user_file(platform_, path_);
    EXPECT_EQ(j.run(user_file).message(), kNoLocks);
    EXPECT_EQ(file(), before_);
  }
  // The check reports through its list of faults instead of a status, and the lock failure must be
  // the sole entry.
  EXPECT_EQ(check_user_file(platform_, path_).faults,
            std::vector<std::string>{"its locks do not work on this drive (No locks available): not checked"});
}

TEST_F(LockServiceTest, MenusShowErrorFifteenAndKeepTheChange) {
  platform_.lock_service_fails = true;
  UserFile user_file(platform_, path_);
  // LOG OUTS: the form stays.
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kEnter);
  // The first Enter takes bob's line from the list; this one accepts the form, and there the lock
  // fails.
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(23), "Locks do not work on this drive"); });
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEscape);
  run_log_outs(context_, user_file);
  // USER NAMES: the new password stays marked, for the next leave.
  terminal_.press(KeyCode::kHome);
  terminal_.press(KeyCode::kEnter);
  terminal_.type("guest");
  terminal_.press(KeyCode::kTab);
  terminal_.type("g");
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEscape);
  terminal_.then([&] { EXPECT_EQ(row(23), "Locks do not work on this drive"); });
  terminal_.press(KeyCode::kEnter);
  // Keys and callbacks are queued before the menu runs. Clearing the flag directly here would mend
  // the drive before the first key was read, and the first Escape would meet no error.
  terminal_.then([&] { platform_.lock_service_fails = false; });
  terminal_.press(KeyCode::kEscape);  // leaving again writes it
  run_user_names(context_, user_file);
  // One error from each menu: the second Escape, with locks working again, adds none.
  EXPECT_EQ(errors_, (std::vector<int>{kErrorLocksFailed, kErrorLocksFailed}));
  UserFile again(platform_, path_);
  Login login;
  EXPECT_TRUE(login_user(
                  again, "guest", [](std::string_view) { return std::string("g"); }, login)
                  .is_ok());
  EXPECT_EQ(le32(file(), record_at(2)), 794567102u) << "bob was not logged out";
}

}  // namespace
}  // namespace bk::test
