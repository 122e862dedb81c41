// The installation on a shared drive, reached by several workstations,
// each through a mount of its own of one server directory. Where the
// clients carry record locks to the server, a lock taken on one
// workstation holds off the others and nothing is lost; where each client
// keeps its locks to itself, updates are lost and nothing in the program
// can notice; where the lock service fails, the program says so and does
// not blame a workstation that holds nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "shared_drive/lock_fs_drive.h"
#include "shared_drive/record_lock.h"
#include "support/contention.h"
#include "support/front_end.h"
#include "support/saving_process.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "ui/error_help.h"
#include "ui/program_texts.h"

namespace bk::test {
namespace {

constexpr const char* kUserFileName = "tarnwel3.ini";

class SharedDriveTest : public ::testing::Test {
 protected:
  // The drive with `workstations` mounts: false when the test cannot go
  // on, skipped because FUSE is missing here or failed because it is here
  // and the drive could not be mounted.
  [[nodiscard]] bool mount(DriveLocks locks, int workstations) {
    make_drive(locks, workstations);
    return !IsSkipped() && !HasFatalFailure();
  }
  void make_drive(DriveLocks locks, int workstations) {
    if (const std::string why = LockFsDrive::unavailable(); !why.empty()) GTEST_SKIP() << why;
    drive_ = std::make_unique<LockFsDrive>(dir_.path(), locks, workstations);
    ASSERT_EQ(drive_->failure(), "") << "the drive could not be mounted";
  }
  std::string at(int workstation, const std::string& name) const {
    return drive_->workstation(workstation) + "/" + name;
  }
  std::string on_server(const std::string& name) const { return drive_->server() + "/" + name; }
  // bkadmin on workstation `i`, in the drive's top directory.
  ProcessResult run_at(int workstation, std::vector<std::string> args, const std::string& input = "") {
    return run_process(program_in(drive_->workstation(workstation), std::move(args)), input);
  }
  void write_users(const std::vector<TestUser>& users, std::uint8_t logged_in) {
    auto bytes = user_file_bytes(".", 1, users);
    bytes[173] = logged_in;
    write_bytes(on_server(kUserFileName), bytes);
  }

  TempDir dir_;
  std::unique_ptr<LockFsDrive> drive_;  // unmounted before the directory goes
};

class DriveLocksTest : public SharedDriveTest, public ::testing::WithParamInterface<DriveLocks> {};

// The front end on workstation 1 records bob's log-in: it locks his record,
// reads it, and writes it back with the new log-in time. Meanwhile the
// administrator on workstation 2 changes bob's password and logs him out.
TEST_P(DriveLocksTest, AnUpdateMadeMeanwhileIsRefusedOrLost) {
  if (!mount(GetParam(), 2)) return;
  write_users({{"super", "root"}, {"bob", "old", 1, 1, 100, "W:\\BOB"}}, 1);
  std::vector<std::uint8_t> record;
  ProcessResult change, log_out;
  {
    RecordLock front_end(at(0, kUserFileName), 1);
    ASSERT_TRUE(front_end.held());
    record = front_end.read();
    ASSERT_EQ(record.size(), RecordLock::kSize);
    change = run_at(1, {"-chpwd", "bob"}, "old\nnew\nnew\n");
    log_out = run_at(1, {"-logout", "bob"}, "root\n");
    record[0] = 200;  // the new log-in time
    ASSERT_TRUE(front_end.write(record));
  }
  const auto bytes = read_bytes(on_server(kUserFileName));
  if (GetParam() == DriveLocks::kCarried) {
    EXPECT_EQ(change.status, 1);
    EXPECT_NE(change.err.find(kUserFileBusy), std::string::npos) << change.err;
    EXPECT_EQ(log_out.status, 2);
    EXPECT_NE(log_out.err.find(kUserFileBusy), std::string::npos) << log_out.err;
    EXPECT_EQ(password_of(bytes, record_at(1)), "old") << "refused, so nothing was changed";
    EXPECT_EQ(le32(bytes, record_at(1)), 200U) << "the front end's log-in stands";
    // Once the front end is done, the change goes through.
    EXPECT_EQ(run_at(1, {"-chpwd", "bob"}, "old\nnew\nnew\n").status, 0);
    EXPECT_EQ(password_of(read_bytes(on_server(kUserFileName)), record_at(1)), "new");
  } else {
    // Each client keeps its locks to itself: both jobs went through and
    // said so, and the front end's write took back what they did.
    EXPECT_EQ(change.status, 0) << change.err;
    EXPECT_NE(change.err.find("Password changed"), std::string::npos);
    EXPECT_EQ(log_out.status, 0) << log_out.err;
    EXPECT_EQ(password_of(bytes, record_at(1)), "old") << "the reported password change is lost";
    EXPECT_EQ(le32(bytes, record_at(1)), 200U) << "and so is the log out";
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, DriveLocksTest, ::testing::Values(DriveLocks::kCarried, DriveLocks::kLocal),
                         [](const ::testing::TestParamInfo<DriveLocks>& drive) {
                           return std::string(drive.param == DriveLocks::kCarried ? "LocksCarried" : "LocksLocal");
                         });

TEST_F(SharedDriveTest, ManyWorkstationsAtOnceLoseNothingWhereLocksAreCarried) {
  // Three password changers and two log-outs, each on its own workstation,
  // and the front end on a sixth.
  ContentionPlan plan;
  plan.password_changers = 3;
  plan.changes = 4;
  plan.log_outs = 2;
  const int workstations = plan.password_changers + plan.log_outs + 1;
  if (!mount(DriveLocks::kCarried, workstations)) return;
  plan.workstation = [&](int i) { return drive_->workstation(i); };
  plan.front_end_user_file = at(workstations - 1, kUserFileName);
  const ContentionOutcome outcome = run_contention(plan, on_server(kUserFileName));
  std::printf("through %d mounts: %s\n", workstations, outcome.summary().c_str());
  EXPECT_EQ(outcome.unexpected, std::vector<std::string>{});
  EXPECT_EQ(outcome.changed, plan.password_changers * plan.changes);
  EXPECT_EQ(outcome.logged_out, plan.log_outs);
  EXPECT_GT(outcome.log_ins, 0);
  EXPECT_EQ(outcome.lost, 0);
  EXPECT_EQ(outcome.torn, 0);
  EXPECT_TRUE(outcome.count_right);
}

// A batch of new passwords on one workstation while the front end records
// log-ins in the same records on another: each record keeps the front
// end's last log-in and the batch's password.
TEST_F(SharedDriveTest, ABatchRacingFrontEndLogInsOnAnotherMountLosesNothing) {
  if (!mount(DriveLocks::kCarried, 2)) return;
  std::vector<TestUser> users = {{"super", "root"}};
  std::vector<std::uint32_t> slots;
  std::string batch = "root\n";
  for (int i = 1; i < 80; ++i) {
    users.push_back({"u" + std::to_string(i), "old"});
    batch += "u" + std::to_string(i) + ":new" + std::to_string(i) + "\n";
    // Beyond the first 10 000 bytes, which super's log-in read-locks once:
    // a workstation writing there at that moment makes the job busy, as
    // every job is.
    if (i >= 48 && i % 8 == 0) slots.push_back(static_cast<std::uint32_t>(i));
  }
  write_users(users, 0);
  FrontEnd front_end(at(1, kUserFileName), slots);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (le32(read_bytes(on_server(kUserFileName)), record_at(slots[0])) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const ProcessResult r = run_at(0, {"-setpwd", "-"}, batch);
  long writes = 0;
  const std::map<std::uint32_t, LoginFields> last = front_end.stop(&writes);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "79 users set\n");
  ASSERT_GT(writes, 0);
  const auto after = read_bytes(on_server(kUserFileName));
  for (const auto& [slot, fields] : last) {
    EXPECT_EQ(le32(after, record_at(slot)), fields.login_time) << slot;
    EXPECT_EQ(text_at(after, record_at(slot) + 80, 128), fields.login_file) << slot;
  }
  for (int i = 1; i < 80; ++i) {
    EXPECT_EQ(password_of(after, record_at(static_cast<std::size_t>(i))), "new" + std::to_string(i)) << i;
  }
}

class TwoSavesTest : public SharedDriveTest, public ::testing::WithParamInterface<TableKind> {};

// Two administrators save the same file at once, each on a workstation of
// its own: one save takes the file, the other is refused, nothing is torn.
TEST_P(TwoSavesTest, OneSaveWinsAndTheOtherIsRefused) {
  if (!mount(DriveLocks::kCarried, 2)) return;
  const TableKind& kind = GetParam();
  write_users({{"super"}, {"guest"}}, 0);
  std::vector<std::uint8_t> saved[3];
  auto reset = [&] {
    std::filesystem::remove(on_server(kind.file));
    if (kind.backup != nullptr) std::filesystem::remove(on_server(kind.backup));
    write_bytes(on_server(kind.file), kind.original());
  };
  for (const int edit : {1, 2}) {
    reset();
    std::vector<int> errors;
    FaultyPlatform platform;
    ASSERT_EQ(kind.edit(platform, drive_->workstation(edit - 1), at(edit - 1, kind.file), edit, errors)(), 0);
    saved[edit] = read_bytes(on_server(kind.file));
  }
  constexpr int kRuns = 12;
  int won = 0, refused = 0, failed = 0, torn = 0;
  for (int run = 0; run < kRuns; ++run) {
    reset();
    SavingProcess one(kind, drive_->workstation(0), 1, false);
    SavingProcess two(kind, drive_->workstation(1), 2, false);
    ASSERT_EQ(one.hear(), 'o');
    ASSERT_EQ(two.hear(), 'o');
    one.go();
    two.go();
    const int results[] = {one.result(), two.result()};
    for (const int r : results) (r == 0 ? won : r == kErrorChangedFile ? refused : failed) += 1;
    const auto now = read_bytes(on_server(kind.file));
    const bool whole = (results[0] == 0 && now == saved[1]) || (results[1] == 0 && now == saved[2]);
    if (!whole) ++torn;
    EXPECT_TRUE(whole) << "run " << run << ": the file is the one save that was reported";
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{});
  }
  std::printf("%s through two mounts: %d runs, %d saved, %d refused, %d failed, %d torn\n", kind.name, kRuns, won,
              refused, failed, torn);
  EXPECT_EQ(won, kRuns);
  EXPECT_EQ(refused, kRuns);
}

INSTANTIATE_TEST_SUITE_P(TableFiles, TwoSavesTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TableKind>& kind) { return std::string(kind.param.name); });

// A lock service that fails is not another workstation's lock.
TEST_F(SharedDriveTest, AFailingLockServiceIsNamedAndNotTakenForABusyFile) {
  if (!mount(DriveLocks::kFailing, 1)) return;
  write_users({{"super", "root"}, {"bob", "old", 1, 1, 100, "W:\\BOB"}}, 1);
  const auto before = read_bytes(on_server(kUserFileName));
  const std::string failure = lock_failure_message(ENOLCK);
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"-chpwd", "bob"}, "old\nnew\nnew\n"},
      {{"-logout", "bob"}, "root\n"},
      {{"-ulist"}, "root\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ProcessResult r = run_at(0, c.args, c.input);
    EXPECT_EQ(r.status, c.args[0] == "-chpwd" ? 1 : 2);
    EXPECT_NE(r.err.find(failure), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(kUserFileBusy), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_bytes(on_server(kUserFileName)), before);
  const ProcessResult verify = run_at(0, {"-verify"});
  EXPECT_EQ(verify.out.find("locked by another workstation"), std::string::npos) << verify.out;
  EXPECT_NE(verify.out.find("No locks available"), std::string::npos) << verify.out;

  // A save of the styles file is refused with its own error, and nothing is written.
  const TableKind& styles = kKinds[0];
  write_bytes(on_server(styles.file), styles.original());
  std::vector<int> errors;
  FaultyPlatform platform;
  EXPECT_EQ(styles.edit(platform, drive_->workstation(0), at(0, styles.file), 1, errors)(), kErrorLocksFailed);
  EXPECT_EQ(read_bytes(on_server(styles.file)), styles.original());
}

}  // namespace
}  // namespace bk::test
