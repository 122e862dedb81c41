// What -verify says of a spec directory: damage only where it is there.
#include "app/installation_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk::test {
namespace {

TEST(InstallationCheckTest, ASpecDirectoryTheDriveCannotShowIsUncheckedNotMissing) {
  const TempDir dir;
  const std::string specs = dir.file("specs");
  std::filesystem::create_directory(specs);
  const std::string path = dir.file("tarnwel3.ini");
  write_bytes(path, user_file_bytes(specs, 1, {{"super"}}));
  ::chmod(path.c_str(), 0660);
  FaultyPlatform platform;
  std::string out;
  const auto collect = [&](std::string_view text) { out += text; };
  InstallationCheck check = check_installation(platform, path, collect);
  EXPECT_EQ(out, "");
  EXPECT_EQ(check.faults, 0u);
  platform.fail_open_directory = [&](const std::string& p) { return p == specs; };
  check = check_installation(platform, path, collect);
  EXPECT_EQ(out, specs + ": the spec directory cannot be looked at: " + std::strerror(EIO) + "\n");
  EXPECT_EQ(check.unchecked, 1u) << "status 2: could not check, not damage found";
  out.clear();
  platform.fail_open_directory = [](const std::string&) { return false; };
  std::filesystem::remove(specs);
  check = check_installation(platform, path, collect);
  EXPECT_EQ(out, specs + ": the spec directory that the user file names is missing or not a directory\n");
  EXPECT_EQ(check.unchecked, 0u);
}

class SpecDirectoryCheckTest : public ::testing::Test {
 protected:
  SpecDirectoryCheckTest() {
    std::filesystem::create_directory(specs_);
    write_bytes(user_file_, user_file_bytes(specs_, 1, {{"super"}}));
    ::chmod(user_file_.c_str(), 0660);
  }
  std::string verify() {
    std::string out;
    (void)check_installation(platform_, user_file_, [&](std::string_view text) { out += text; });
    return out;
  }

  const TempDir dir_;
  const std::string specs_ = dir_.file("specs");
  const std::string user_file_ = dir_.file("tarnwel3.ini");
  FaultyPlatform platform_;
};

// What no save can lock, and no editor open, in the place of a save lock
// or a library is a fault; the lock files that saves leave are none.
TEST_F(SpecDirectoryCheckTest, NamesTakenByWhatIsNoFileAreFaults) {
  write_bytes(specs_ + "/a.lib", spec_library_bytes({}, 0));
  write_bytes(specs_ + "/a.lib.lck", {});
  write_bytes(specs_ + "/styles.twx.lck", {});
  EXPECT_EQ(verify(), "") << "the lock files that saves leave";
  std::filesystem::remove(specs_ + "/styles.twx.lck");
  ASSERT_EQ(::symlink("/etc/passwd", (specs_ + "/styles.twx.lck").c_str()), 0);
  std::filesystem::remove(specs_ + "/a.lib.lck");
  std::filesystem::create_directory(specs_ + "/a.lib.lck");
  ASSERT_EQ(::mkfifo((specs_ + "/f.lib").c_str(), 0666), 0);
  // A name that would forge a line of its own.
  write_bytes(specs_ + "/x\ny.lib", spec_library_bytes({}, 0));
  std::filesystem::create_directory(specs_ + "/x\ny.lib.lck");
  EXPECT_EQ(verify(), specs_ +
                          "/styles.twx.lck: a symbolic link, not a save lock: no save of styles.twx can take it\n" +
                          specs_ + "/a.lib.lck: a directory, not a save lock: no save of a.lib can take it\n" + specs_ +
                          "/f.lib: not a regular file\n" + specs_ +
                          "/x\\ny.lib.lck: a directory, not a save lock: no save of x\\ny.lib can take it\n");
}

// Walked as the editors walk it: a link that the sharing accounts could
// swap is a fault that says why no styles or library opens; a link that
// root alone could put there is the ordinary installation's.
TEST_F(SpecDirectoryCheckTest, ASpecDirectoryReachedThroughALinkIsFollowedOnlyWhereRootAlonePutIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "the trusted link is root's";
  const std::string link = dir_.file("linked");
  ASSERT_EQ(::symlink(specs_.c_str(), link.c_str()), 0);
  write_bytes(user_file_, user_file_bytes(link, 1, {{"super"}}));
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  EXPECT_EQ(verify(), "") << "root's link in root's directory";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0775), 0);
  EXPECT_EQ(verify(), link +
                          ": the spec directory is reached through a symbolic link (linked) that another account could "
                          "change: no styles or library can be opened\n");
}

}  // namespace
}  // namespace bk::test
