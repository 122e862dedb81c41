// The way back when super's password is lost: only root or the account
// that owns the user file may take it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "users/login.h"
#include "users/user_jobs.h"

namespace bk {
namespace {

// Runs the reset on one real file under three pretended user ids, taking the permitted owner from
// stat, then checks the file's bytes, the log-in and the trail. The cases share the file, so the
// refused one, coming last, meets a password already reset.
TEST(ResetSuperTest, RootAndTheOwnerMayAndAnyOtherAccountIsRefused) {
  const test::TempDir dir;
  const std::string path = dir.file("tarnwel3.ini");
  test::write_bytes(path, test::user_file_bytes("/x", 0, {{"super", "lost"}, {"bob", "b"}}));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const std::uint32_t owner = st.st_uid;
  // With an owner of 1000 the ids are 0, 1000 and 1001; if root owns the file, the first two
  // coincide and 1 is refused.
  const struct {
    std::uint32_t uid;
    bool allowed;
  } cases[] = {{0, true}, {owner, true}, {owner + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    test::FaultyPlatform platform;
    platform.acting_user = c.uid;
    UserFile user_file(platform, path);
    const auto before = test::read_bytes(path);
    const Status reset = reset_super_password(user_file, "n3w");
    if (!c.allowed) {
      EXPECT_TRUE(reset.is_refused());
      EXPECT_EQ(reset.message(), "Only root or the owner of " + path + " may reset super's password");
      EXPECT_EQ(test::read_bytes(path), before);
      EXPECT_TRUE(platform.trail_lines.empty());
      continue;
    }
    ASSERT_TRUE(reset.is_ok()) << reset.message();
    UserFile again(platform, path);
    Login login;
    EXPECT_TRUE(login_user(
                    again, "super", [](std::string_view) { return std::string("n3w"); }, login)
                    .is_ok());
    // The platform is new for each case, so earlier resets add nothing to this count; asserting it
    // first keeps the element reads below in range.
    ASSERT_EQ(platform.trail_lines.size(), 1u);
    // Searching back from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(platform.trail_lines[0].second.rfind("password reset: 'super' in ", 0), 0u);
    EXPECT_TRUE(platform.trail_lines[0].second.ends_with(" by uid " + std::to_string(c.uid)))
        << platform.trail_lines[0].second;
    EXPECT_EQ(test::password_of(test::read_bytes(path), test::record_at(1)), "b") << "bob's record is untouched";
  }
}

}  // namespace
}  // namespace bk
