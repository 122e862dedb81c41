// Password changes by several bkadmin processes while another process,
// playing the front end, records log-ins in the same records and in others
// under the same locks. Nothing may be lost or torn, every "Password
// changed" must be true, and every refusal must say so.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "support/front_end.h"
#include "users/login.h"

namespace bk::test {
namespace {

class ContentionTest : public ProgramTest {};

TEST_F(ContentionTest, PasswordChangesAndLogInsLoseNothing) {
  // BKADMIN_CONTENTION=PROCESSESxCHANGES sets the size (bench/contention.sh).
  int processes = 4, changes = 6;
  if (const char* size = std::getenv("BKADMIN_CONTENTION")) std::sscanf(size, "%dx%d", &processes, &changes);
  constexpr std::uint32_t kUsers = 12;
  std::vector<TestUser> users = {{"super", ""}};
  for (std::uint32_t i = 1; i <= kUsers; ++i) users.push_back({"u" + std::to_string(i), ""});
  write_users(users);
  std::vector<std::uint32_t> slots;
  for (std::uint32_t i = 1; i <= kUsers; ++i) slots.push_back(i);

  const auto started = std::chrono::steady_clock::now();
  FrontEnd front_end(user_file(), slots);
  std::vector<std::string> current(static_cast<std::size_t>(processes));
  std::vector<int> changed(static_cast<std::size_t>(processes)), busy(static_cast<std::size_t>(processes));
  std::vector<std::string> unexpected(static_cast<std::size_t>(processes));
  std::vector<std::thread> workers;
  for (int p = 0; p < processes; ++p) {
    workers.emplace_back([&, p] {
      const auto i = static_cast<std::size_t>(p);
      const std::string user = "u" + std::to_string(p % static_cast<int>(kUsers) + 1);
      for (int c = 0; c < changes; ++c) {
        const std::string next = "p" + std::to_string(p) + "c" + std::to_string(c);
        const std::string input = (current[i].empty() ? "" : current[i] + "\n") + next + "\n" + next + "\n";
        // Refused as busy: the administrator tries again, a few times.
        for (int attempt = 0; attempt < 20; ++attempt) {
          const ProcessResult r = run({"-chpwd", user}, input);
          if (r.status == 0 && r.err.find("Password changed\n") != std::string::npos) {
            current[i] = next;
            ++changed[i];
            break;
          }
          if (r.status == 1 && r.err.find("User file busy") != std::string::npos) {
            ++busy[i];
            continue;
          }
          if (unexpected[i].empty()) unexpected[i] = std::to_string(r.status) + ": " + r.err;
          break;
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  long writes = 0;
  const std::map<std::uint32_t, LoginFields> last = front_end.stop(&writes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  int total_changed = 0, total_busy = 0;
  for (int p = 0; p < processes; ++p) {
    const auto i = static_cast<std::size_t>(p);
    EXPECT_EQ(unexpected[i], "") << "process " << p;
    total_changed += changed[i];
    total_busy += busy[i];
  }
  std::cout << processes << " processes x " << changes << " changes: " << total_changed << " changed, " << total_busy
            << " refused as busy, " << writes << " log-ins recorded meanwhile, " << seconds << " s\n";
  EXPECT_GT(total_changed, 0);
  EXPECT_GT(writes, 0);

  const auto bytes = read_bytes(user_file());
  ASSERT_EQ(bytes.size(), record_at(kUsers + 1));
  for (std::uint32_t slot = 1; slot <= kUsers; ++slot) {
    SCOPED_TRACE(slot);
    const std::size_t r = record_at(slot);
    EXPECT_EQ(text_at(bytes, r + 24, 28), "u" + std::to_string(slot)) << "no torn record";
    EXPECT_EQ(le16(bytes, r + 16), slot);
    if (last.count(slot) != 0) {
      EXPECT_EQ(le32(bytes, r), last.at(slot).login_time) << "no lost log-in";
      EXPECT_EQ(text_at(bytes, r + 80, 128), last.at(slot).login_file);
    }
  }
  // The password each process saw changed last is the one that works now.
  for (int p = 0; p < processes && p < static_cast<int>(kUsers); ++p) {
    const std::string user = "u" + std::to_string(p + 1);
    Login login;
    const std::string expected = current[static_cast<std::size_t>(p)];
    UserFile file(system_platform(), user_file());
    EXPECT_TRUE(login_user(
                    file, user, [&](std::string_view) { return expected; }, login)
                    .is_ok())
        << user << " must log in with " << expected;
  }
}

}  // namespace
}  // namespace bk::test
