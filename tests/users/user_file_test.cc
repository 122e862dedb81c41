// The user file of a run is never used through a symbolic link, and never
// when another file has taken its name since the run first opened it.
#include "users/user_file.h"

#include <filesystem>

#include "ui/error_help.h"
#include "users/log_outs.h"
#include "users/login.h"
#include "users/user_editor_fixture.h"
#include "users/user_jobs.h"
#include "users/user_names.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

class UserFileTest : public UserEditorTest {};

TEST_F(UserFileTest, ALinkInItsPlaceIsRefusedFromTheFirstOpen) {
  write_users({{"super"}});
  fs::rename(path_, dir_.file("real.ini"));
  fs::create_symlink(dir_.file("real.ini"), path_);
  UserFile user_file(platform_, path_);
  Login login;
  EXPECT_EQ(login_user(
                user_file, "super", [](std::string_view) { return std::string(); }, login)
                .message(),
            "Error opening user file");
  EXPECT_TRUE(user_file.last_open_refused());
}

// After the log-in, another workstation puts a link to a file that only
// the administrator may write, or a file of its own, where the user file
// was: every editor and job refuses it and writes nothing anywhere.
TEST_F(UserFileTest, AFileSwappedInAfterTheLogInIsNeverWritten) {
  const std::vector<std::uint8_t> victim = {'r', 'o', 'o', 't'};
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "another file");
    write_users({{"super"}, {"bob", "", 1, 1, 794567102, dir_.file("bob.log")}}, 1);
    write_bytes(dir_.file("bob.log"), {1});
    write_bytes(dir_.file("victim"), victim);
    UserFile user_file(platform_, path_);
    Login login;
    ASSERT_TRUE(login_user(
                    user_file, "super", [](std::string_view) { return std::string(); }, login)
                    .is_ok());
    const auto original = file();
    fs::rename(path_, dir_.file("real.ini"));
    if (link) {
      fs::create_symlink(dir_.file("victim"), path_);
    } else {
      fs::copy_file(dir_.file("real.ini"), path_);
    }
    const auto swapped = read_bytes(path_);

    errors_.clear();
    terminal_.press(KeyCode::kEnter, 2);  // one for each message
    run_user_names(context_, user_file);
    run_log_outs(context_, user_file);
    EXPECT_EQ(errors_, (std::vector<int>{kErrorOpenUserFile, kErrorOpenUserFile}));
    EXPECT_EQ(log_out_by_name(user_file, "bob", [](std::string_view) {}).message(), "Error opening user file");

    EXPECT_EQ(read_bytes(dir_.file("victim")), victim);
    EXPECT_EQ(read_bytes(path_), swapped);
    EXPECT_EQ(read_bytes(dir_.file("real.ini")), original);
    EXPECT_TRUE(exists(dir_.file("bob.log")));
    fs::remove(path_);
  }
}

}  // namespace
}  // namespace bk::test
