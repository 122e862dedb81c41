// The installation on a real SMB share, two workstations each with a
// client of its own. The server refuses to replace a file that a client
// still holds open, and this client carries no record locks: saves must
// succeed all the same, the jobs must work, and -verify must say that the
// mount keeps no locks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "shared_drive/record_lock.h"
#include "shared_drive/samba_share.h"
#include "support/saving_process.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk::test {
namespace {

constexpr const char* kUserFileName = "tarnwel3.ini";

class SmbShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = SambaShare::unavailable(); !why.empty()) GTEST_SKIP() << why;
    std::filesystem::create_directory(dir_.file("server"));
    write_bytes(on_server(kUserFileName), user_file_bytes(".", 1, {{"super", "root"}, {"bob", "old"}}));
    share_ = std::make_unique<SambaShare>(dir_.path(), 2, kUserFileName);
    // Everything it needs is here: a share that cannot be made is a fault.
    ASSERT_EQ(share_->failure(), "") << "the SMB share could not be made";
  }
  std::string on_server(const std::string& name) const { return dir_.file("server/" + name); }
  ProcessResult run_at(int workstation, std::vector<std::string> args, const std::string& input = "") {
    return run_process(program_in(share_->workstation(workstation), std::move(args)), input);
  }

  TempDir dir_;
  std::unique_ptr<SambaShare> share_;  // ended before the directory goes
};

TEST_F(SmbShareTest, SavesSucceedAndSaveTheSameBytesAsOnALocalDisk) {
  for (const TableKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::vector<int> errors;
    FaultyPlatform platform;
    // The same edit saved on a local disk, for the bytes to expect.
    TempDir local;
    write_bytes(local.file(kind.file), kind.original());
    ASSERT_EQ(kind.edit(platform, local.path(), local.file(kind.file), 1, errors)(), 0);

    write_bytes(on_server(kind.file), kind.original());
    const std::string share = share_->workstation(0);
    const std::function<int()> save = kind.edit(platform, share, share + "/" + kind.file, 1, errors);
    ASSERT_TRUE(save);
    EXPECT_EQ(save(), 0) << "the first save";
    EXPECT_EQ(save(), 0) << "a second save in the same visit";
    EXPECT_EQ(read_bytes(on_server(kind.file)), read_bytes(local.file(kind.file)));
    if (kind.backup != nullptr) EXPECT_EQ(read_bytes(on_server(kind.backup)), read_bytes(local.file(kind.file)));
    EXPECT_EQ(errors, std::vector<int>{});
  }
}

TEST_F(SmbShareTest, TheJobsWorkAndVerifySaysTheMountCarriesNoLocks) {
  const ProcessResult list = run_at(1, {"-ulist"}, "root\n");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("bob"), std::string::npos) << list.out;

  // A lock through the other workstation's client holds nothing off.
  {
    RecordLock front_end(share_->workstation(0) + "/" + kUserFileName, 1);
    const ProcessResult change = run_at(1, {"-chpwd", "bob"}, "old\nnew\nnew\n");
    EXPECT_EQ(change.status, 0) << change.err;
    // The job warns of the mount once, before it asks anything.
    const std::size_t warning = change.err.find("warning: the mount");
    EXPECT_LT(warning, change.err.find("password")) << change.err;
    EXPECT_EQ(change.err.find("warning: the mount", warning + 1), std::string::npos) << change.err;
  }
  EXPECT_EQ(password_of(read_bytes(on_server(kUserFileName)), record_at(1)), "new");

  const ProcessResult verify = run_at(1, {"-verify"});
  EXPECT_NE(verify.out.find("fuse.smbnetfs"), std::string::npos) << verify.out;
  EXPECT_NE(verify.out.find("carries no locks to the server"), std::string::npos) << verify.out;
}

// A workstation makes its log-in file through the share; the server shows
// it executable (0744, as Samba does by default), and a log out run on the
// server's side removes it all the same.
TEST_F(SmbShareTest, ALogInFileMadeThroughTheShareIsRemovedByALogOutOnTheServer) {
  write_bytes(share_->workstation(0) + "/WS7.LCK", {1});
  struct stat made {};
  ASSERT_EQ(stat(on_server("WS7.LCK").c_str(), &made), 0);
  RecordProperty("server_mode", std::to_string(made.st_mode & 07777));
  std::filesystem::create_directory(on_server("specs"));
  write_bytes(on_server(kUserFileName),
              user_file_bytes(on_server("specs"), 1, {{"super", "root"}, {"bob", "old", 1, 1, 794567102, "WS7.LCK"}}));
  const ProcessResult r = run_process(program_in(dir_.file("server"), {"-logout", "bob"}), "root\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(exists(on_server("WS7.LCK"))) << "mode " << std::oct << (made.st_mode & 07777);
}

}  // namespace
}  // namespace bk::test
