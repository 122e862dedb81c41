/*
 * Sets many runs of the program on one user file at the same time and counts the changes that were
 * lost and the records that were damaged. run_contention writes the starting file, starts the
 * front end and gives each simulated process a thread, which repeats its command through a Worker
 * while the file is busy. The file is read back only after the threads are joined and the front
 * end is stopped, since only then are its bytes final. The checks compare it with what the workers
 * and the front end believe they wrote.
 */
#include "support/contention.h"

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "support/front_end.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk::test {
namespace {

constexpr std::uint32_t kFrontEndUsers = 12;  // u1..u12, slots 1..12
constexpr std::uint32_t kStartTime = 1;
// An administrator refused as busy tries again after a moment, for as
// long as it takes on a loaded machine, up to a limit.
constexpr auto kGiveUpAfter = std::chrono::seconds(60);
constexpr auto kPause = std::chrono::milliseconds(2);

// Process 0 gets u1 and process 11 gets u12; process 12 starts again at u1, so more than twelve
// changers share users.
std::string changer_user(int i) { return "u" + std::to_string(i % static_cast<int>(kFrontEndUsers) + 1); }
std::string log_out_user(int i) { return "o" + std::to_string(i + 1); }
// Slot 0 is super and 1 to 12 are the front end's users, so the first log-out user, o1, is in slot
// 13.
std::uint32_t log_out_slot(int i) { return kFrontEndUsers + 1 + static_cast<std::uint32_t>(i); }

// One process's runs, until it is done or gives up.
struct Worker {
  std::string current;  // the password it saw changed last
  int attempts = 0, done = 0, busy = 0;
  std::string unexpected;

  // Runs `args` with `input` until it succeeds (`success` in its output),
  // is refused too often, or fails otherwise.
  bool run_until_done(const std::string& cwd, std::vector<std::string> args, const std::string& input,
                      const std::string& success, bool in_err) {
    const ProcessOptions options = program_in(cwd, std::move(args));
    // The limit holds for one command, not for the worker's whole list, and is looked at only
    // between runs; a run under way is not cut short.
    const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (std::chrono::steady_clock::now() < give_up) {
      ++attempts;
      const ProcessResult r = run_process(options, input);
      // Exit status 0 is not enough: the expected text must appear too, in the error stream or the
      // output as in_err says.
      if (r.status == 0 && (in_err ? r.err : r.out).find(success) != std::string::npos) {
        ++done;
        return true;
      }
      // -chpwd ends a failure with 1, -logout a job that could not run with 2.
      if ((r.status == 1 || r.status == 2) && r.err.find("User file busy") != std::string::npos) {
        ++busy;
        std::this_thread::sleep_for(kPause);
        continue;
      }
      // Keeps only the first surprise, as later ones may just follow from it.
      if (unexpected.empty()) unexpected = std::to_string(r.status) + ": " + r.err;
      return false;
    }
    if (unexpected.empty()) unexpected = "still busy after a minute: " + options.args[0];
    return false;
  }
};

}  // namespace

std::string ContentionOutcome::summary() const {
  std::ostringstream out;
  out << attempts << " attempts, " << changed << " passwords changed, " << logged_out << " logged out, " << busy
      << " refused as busy, " << log_ins << " log-ins recorded meanwhile; " << lost << " lost, " << torn
      << " torn, count " << (count_right ? "right" : "wrong");
  return out.str();
}

ContentionOutcome run_contention(const ContentionPlan& plan, const std::string& user_file) {
  // Everybody but super starts logged in, and the count says so.
  std::vector<TestUser> users = {{"super", "root"}};
  // The order of this vector decides the slots: the checks below take users[slot] as the user in
  // that record.
  for (std::uint32_t i = 1; i <= kFrontEndUsers; ++i) {
    users.push_back({.name = "u" + std::to_string(i), .login_time = kStartTime, .login_file = "W:\\START"});
  }
  for (int i = 0; i < plan.log_outs; ++i) {
    users.push_back({.name = log_out_user(i), .login_time = kStartTime, .login_file = log_out_user(i) + ".log"});
  }
  auto start = user_file_bytes(".", 1, users);
  // Byte 173 holds the number of users logged in, everybody but super. It is a single byte, so the
  // plan must stay below 256 such users.
  start[173] = static_cast<std::uint8_t>(users.size() - 1);
  write_bytes(user_file, start);

  std::vector<std::uint32_t> front_end_slots;
  for (std::uint32_t i = 1; i <= kFrontEndUsers; ++i) front_end_slots.push_back(i);
  FrontEnd front_end(plan.front_end_user_file, front_end_slots);

  const int processes = plan.password_changers + plan.log_outs;
  // Sized before any thread starts, because the threads keep references to its elements.
  std::vector<Worker> workers(static_cast<std::size_t>(processes));
  std::vector<bool> logged_out(static_cast<std::size_t>(plan.log_outs));
  std::vector<std::thread> threads;
  for (int p = 0; p < processes; ++p) {
    // p is copied because the loop goes on changing it; the rest is captured by reference, so the
    // threads must be joined before these locals end.
    threads.emplace_back([&, p] {
      Worker& w = workers[static_cast<std::size_t>(p)];
      const std::string cwd = plan.workstation(p);
      if (p >= plan.password_changers) {
        const int i = p - plan.password_changers;
        logged_out[static_cast<std::size_t>(i)] =
            w.run_until_done(cwd, {"-logout", log_out_user(i)}, "root\n", "logged out", false);
        return;
      }
      for (int c = 0; c < plan.changes; ++c) {
        const std::string next = "p" + std::to_string(p) + "c" + std::to_string(c);
        // The first change sends the new password twice; later ones put the current one in front.
        // The second change of process 0 sends p0c0, p0c1, p0c1.
        const std::string input = (w.current.empty() ? "" : w.current + "\n") + next + "\n" + next + "\n";
        // current moves on only after a success, so after a failed change the next one still gives
        // the password that was last accepted.
        if (w.run_until_done(cwd, {"-chpwd", changer_user(p)}, input, "Password changed\n", true)) w.current = next;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  ContentionOutcome outcome;
  const std::map<std::uint32_t, LoginFields> last = front_end.stop(&outcome.log_ins);

  for (int p = 0; p < processes; ++p) {
    const Worker& w = workers[static_cast<std::size_t>(p)];
    outcome.attempts += w.attempts;
    outcome.busy += w.busy;
    (p < plan.password_changers ? outcome.changed : outcome.logged_out) += w.done;
    if (!w.unexpected.empty()) outcome.unexpected.push_back(w.unexpected);
  }

  const auto bytes = read_bytes(user_file);
  // With a wrong size the record offsets mean nothing, so all records count as torn and the other
  // checks are skipped; count_right stays false.
  if (bytes.size() != record_at(users.size())) {
    outcome.torn = static_cast<int>(users.size());
    return outcome;
  }
  int logged_in = 0;
  for (std::uint32_t slot = 1; slot < users.size(); ++slot) {
    const std::size_t r = record_at(slot);
    if (text_at(bytes, r + 24, 28) != users[slot].name || le16(bytes, r + 16) != slot) ++outcome.torn;
    if (le32(bytes, r) != 0) ++logged_in;
  }
  for (std::uint32_t slot = 1; slot <= kFrontEndUsers; ++slot) {
    const std::size_t r = record_at(slot);
    // A slot for which the front end reports no log-in must still hold the values it started with.
    const LoginFields expected = last.count(slot) != 0 ? last.at(slot) : LoginFields{kStartTime, "W:\\START"};
    if (le32(bytes, r) != expected.login_time || text_at(bytes, r + 80, 128) != expected.login_file) ++outcome.lost;
  }
  // Each user whose password only one process changed has the last one it saw.
  for (int p = 0; p < plan.password_changers && p < static_cast<int>(kFrontEndUsers); ++p) {
    // With 14 changers, processes 0 and 1 share their users with 12 and 13 and are skipped, as
    // either could have been last; process 2 is checked.
    if (p + static_cast<int>(kFrontEndUsers) < plan.password_changers) continue;  // shared with another
    if (password_of(bytes, record_at(static_cast<std::size_t>(p) + 1)) !=
        workers[static_cast<std::size_t>(p)].current) {
      ++outcome.lost;
    }
  }
  for (int i = 0; i < plan.log_outs; ++i) {
    if (logged_out[static_cast<std::size_t>(i)] && le32(bytes, record_at(log_out_slot(i))) != 0) ++outcome.lost;
  }
  outcome.count_right = bytes[173] == logged_in;
  return outcome;
}

}  // namespace bk::test
