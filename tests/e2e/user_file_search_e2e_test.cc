#include <sys/stat.h>

#include <filesystem>

#include "e2e/e2e_fixture.h"

namespace bk::test {
namespace {

// Permissions only count for an ordinary user, so these runs drop root.
class UserFileSearchE2eTest : public ProgramTest {
 protected:
  void SetUp() override {
    dir_.open_to_everybody();
    for (const char* d : {"prog", "cwd", "path1", "path2"}) {
      ASSERT_EQ(mkdir(dir_.file(d).c_str(), 0777), 0);
      chmod(dir_.file(d).c_str(), 0777);
    }
    // The build tree may lie where an unprivileged user cannot reach it.
    std::filesystem::copy_file(BKADMIN_PATH, dir_.file("bkadmin"));
    chmod(dir_.file("bkadmin").c_str(), 0755);
  }
  void place(const std::string& directory, mode_t mode) {
    const std::string path = dir_.file(directory + "/tarnwel3.ini");
    write_bytes(path, user_file_bytes("/x", 0, {{"super", ""}, {"guest", ""}}));
    chmod(path.c_str(), mode);
  }
  // Changes guest's password as an unprivileged user; where it landed.
  std::string changed_copy() {
    ProcessOptions options = program({"-chpwd", "guest"});
    options.argv0 = dir_.file("prog/bkadmin");
    options.cwd = dir_.file("cwd");
    options.environment.push_back("PATH=" + dir_.file("path1") + "::" + dir_.file("path2"));
    options.as_nobody = true;
    options.program = dir_.file("bkadmin");
    const ProcessResult r = run_process(options, "pw\npw\n");
    if (r.status != 0) return "failed: " + r.err;
    for (const char* d : {"prog", "cwd", "path1", "path2"}) {
      const auto bytes = read_bytes(dir_.file(std::string(d) + "/tarnwel3.ini"));
      if (!bytes.empty() && password_of(bytes, record_at(1)) == "pw") return d;
    }
    return "nowhere";
  }
};

TEST_F(UserFileSearchE2eTest, ReadOnlyCandidatesArePassedOver) {
  place("prog", 0444);
  place("path2", 0666);
  EXPECT_EQ(changed_copy(), "path2");
  place("cwd", 0666);
  EXPECT_EQ(changed_copy(), "cwd");
  place("prog", 0666);
  EXPECT_EQ(changed_copy(), "prog");
}

TEST_F(UserFileSearchE2eTest, NothingUsableAnywhere) {
  // The message starts with the program's name as it was started.
  EXPECT_EQ(changed_copy(),
            "failed: " + dir_.file("prog/bkadmin") + ": Unable to find user file  Press <RETURN> to continue.\n");
  // A user file passed over is named first: the first one met.
  place("path1", 0444);
  place("path2", 0400);
  EXPECT_EQ(changed_copy(), "failed: " + dir_.file("prog/bkadmin") + ": " + dir_.file("path1/tarnwel3.ini") +
                                " is there but this account cannot read and write it\n" + dir_.file("prog/bkadmin") +
                                ": Unable to find user file  Press <RETURN> to continue.\n");
}

}  // namespace
}  // namespace bk::test
