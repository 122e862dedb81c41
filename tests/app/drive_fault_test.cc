// A drive that fails in the middle of a call. Each read of each job that
// reads the user file fails in turn, or answers short: every job then
// either does what it does on a healthy drive, or ends with the read error
// and has written nothing (no second user of a name, no count from a part
// of the file, no listing cut short that ends as if whole). A write or a
// close that the drive carried out but answered with an error is a change
// made, and said so.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/repair.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "users/login.h"
#include "users/user_file_check.h"
#include "users/user_jobs.h"
#include "users/user_listing.h"

namespace bk::test {
namespace {

constexpr std::size_t kUsers = 1500;  // two pieces of 1 024 records, and a search's three

// What a job said and printed.
struct Outcome {
  std::string message;  // empty when it succeeded
  std::string output;
  bool operator==(const Outcome&) const = default;
};

struct Job {
  const char* what;
  std::function<Outcome(UserFile&)> run;
};

class DriveFaultTest : public ::testing::Test {
 protected:
  DriveFaultTest() {
    std::vector<TestUser> users = {{"super"}, {"guest"}};
    for (std::size_t i = users.size(); i < kUsers; ++i) {
      TestUser user{"u" + std::to_string(i), "pw"};
      if (i % 3 == 0) user.login_time = k1995;
      users.push_back(user);
    }
    // The count is wrong, so that -repair has something to mend.
    original_ = user_file_bytes(dir_.path(), 0, users);
    original_[173] = 7;
  }

  std::string path() const { return dir_.file("tarnwel3.ini"); }

  Outcome run(const Job& job, FaultyPlatform& platform) {
    write_bytes(path(), original_);
    UserFile user_file(platform, path());
    return job.run(user_file);
  }

  // Runs `job` once on a healthy drive, then once for each of its reads
  // failing with each of `errors`, and once for each answering short.
  void sweep(const Job& job) {
    SCOPED_TRACE(job.what);
    FaultyPlatform healthy;
    const Outcome done = run(job, healthy);
    const std::vector<std::uint8_t> done_file = read_bytes(path());
    const int reads = healthy.read_calls;
    ASSERT_GT(reads, 0);
    struct Arm {
      const char* what;
      std::function<void(FaultyPlatform&, int)> arm;
      std::string reason;
    } arms[] = {
        {"EIO", [](FaultyPlatform& p, int n) { p.fail_read_at = n; }, std::strerror(EIO)},
        {"ESTALE",
         [](FaultyPlatform& p, int n) {
           p.fail_read_at = n;
           p.read_error = ESTALE;
         },
         std::strerror(ESTALE)},
        {"short", [](FaultyPlatform& p, int n) { p.short_read_at = n; }, std::strerror(EIO)},
    };
    for (const Arm& arm : arms) {
      for (int n = 0; n < reads; ++n) {
        SCOPED_TRACE(std::string(arm.what) + " at read " + std::to_string(n));
        FaultyPlatform platform;
        arm.arm(platform, n);
        const Outcome got = run(job, platform);
        if (got == done && read_bytes(path()) == done_file) continue;  // the answer lost nothing
        EXPECT_EQ(got.message, "Error reading user file: " + arm.reason);
        EXPECT_TRUE(done.output.starts_with(got.output)) << "what was printed is a true part";
        if (!done.output.empty()) EXPECT_NE(got.output, done.output) << "a listing cut short never ends as if whole";
        EXPECT_EQ(read_bytes(path()), original_) << "nothing written after the failed read";
      }
    }
  }

  TempDir dir_;
  std::vector<std::uint8_t> original_;
};

Outcome outcome_of(const Status& status, std::string output = {}) {
  return {status.is_ok() ? std::string() : status.message(), std::move(output)};
}

TEST_F(DriveFaultTest, EveryReadOfEveryUserJobFailsInTurn) {
  const auto ignore = [](std::string_view) {};
  const Job jobs[] = {
      {"-useradd of a name in the second piece",
       [](UserFile& f) { return outcome_of(add_user_by_name(f, "u1400", "pw")); }},
      {"-useradd of a new name", [](UserFile& f) { return outcome_of(add_user_by_name(f, "newcomer", "pw")); }},
      {"-logout of a user in the second piece",
       [&](UserFile& f) { return outcome_of(log_out_by_name(f, "u1401", ignore)); }},
      {"-userdel of a logged-in user", [](UserFile& f) { return outcome_of(delete_user_by_name(f, "u1401")); }},
      {"-setpwd of a user in the second piece",
       [](UserFile& f) { return outcome_of(set_password_by_name(f, "u1400", "new")); }},
      {"-ulist",
       [](UserFile& f) {
         std::string out;
         const Status status = list_users(f, [&](std::string_view text) { out += text; });
         return outcome_of(status, out);
       }},
      {"-repair of the count",
       [](UserFile& f) {
         std::string out;
         InstallationCheck left;
         // The check after the mends reads again: its faults are its own.
         const Status status = repair_installation(
             f,
             [&](std::string_view text) {
               if (text.find("cannot be read") == std::string_view::npos) out += text;
             },
             left);
         return outcome_of(status, out.substr(0, out.find('\n') + 1));
       }},
      {"the log-in of super",
       [](UserFile& f) {
         Login login;
         return outcome_of(login_user(
             f, "super", [](std::string_view) { return std::string(); }, login));
       }},
  };
  for (const Job& job : jobs) sweep(job);
}

TEST_F(DriveFaultTest, AWriteOrCloseCarriedOutButAnsweredWithAnErrorIsAChangeMade) {
  const auto ignore = [](std::string_view) {};
  const Job jobs[] = {
      {"-useradd", [](UserFile& f) { return outcome_of(add_user_by_name(f, "newcomer", "pw")); }},
      {"-logout", [&](UserFile& f) { return outcome_of(log_out_by_name(f, "u1401", ignore)); }},
      {"-userdel", [](UserFile& f) { return outcome_of(delete_user_by_name(f, "u1401")); }},
  };
  const Fault faults[] = {
      {"every write answered EIO", [](FaultyPlatform& p) { p.write_done_but_fails_from = 0; }, 0},
      {"every flush answered EIO", failing_sync, 0},
      {"every close answered EIO", [](FaultyPlatform& p) { p.close_fails = true; }, 0},
  };
  for (const Job& job : jobs) {
    FaultyPlatform healthy;
    const Outcome done = run(job, healthy);
    ASSERT_EQ(done.message, "") << job.what;
    const std::vector<std::uint8_t> done_file = read_bytes(path());
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(job.what) + ", " + fault.what);
      FaultyPlatform platform;
      fault.arm(platform);
      EXPECT_EQ(run(job, platform), done);
      EXPECT_EQ(read_bytes(path()), done_file);
    }
  }
}

TEST_F(DriveFaultTest, ALogOutWhoseCountCannotBeWrittenStandsAndSaysSo) {
  write_bytes(path(), original_);
  FaultyPlatform platform;
  platform.write_budget = 208;  // the record, not the count
  UserFile user_file(platform, path());
  std::string warned;
  EXPECT_TRUE(log_out_by_name(user_file, "u1401", [&](std::string_view text) { warned += text; }).is_ok());
  EXPECT_EQ(warned, "Logged out, but the count of users logged in could not be written: -repair sets it\n");
  const std::vector<std::uint8_t> now = read_bytes(path());
  EXPECT_EQ(le32(now, record_at(1401)), 0u) << "logged out";
  EXPECT_EQ(now[173], 7) << "the count as it was";
  EXPECT_EQ(platform.trail_lines.size(), 1u) << "the trail tells the log out";
}

TEST_F(DriveFaultTest, VerifyNamesTheReadErrorInsteadOfAFault) {
  FaultyPlatform healthy;
  write_bytes(path(), original_);
  const UserFileCheck clean = check_user_file(healthy, path());
  for (int n = 0; n < healthy.read_calls; ++n) {
    SCOPED_TRACE(n);
    FaultyPlatform platform;
    platform.fail_read_at = n;
    const UserFileCheck check = check_user_file(platform, path());
    EXPECT_EQ(check.faults, std::vector<std::string>{"cannot be read: " + std::string(std::strerror(EIO))});
  }
  ASSERT_FALSE(clean.faults.empty());
  EXPECT_EQ(clean.faults[0], "header: counts 7 users logged in, but 499 records show a log-in");
}

}  // namespace
}  // namespace bk::test
