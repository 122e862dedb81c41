// What -verify says of a spec directory: damage only where it is there.
#include "app/installation_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

}  // namespace
}  // namespace bk::test
