// Several workstations at one user file at once: bkadmin processes changing
// passwords and logging users out while another process, playing the front
// end, records log-ins in the same records and in others under the same
// locks. Each process may run on a workstation of its own: a directory
// that shows the same user file (a mount of the shared drive).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bk::test {

struct ContentionPlan {
  int password_changers = 4;  // -chpwd processes
  int changes = 6;            // password changes by each
  int log_outs = 0;           // -logout processes, each of a user of its own
  // The directory that holds the user file, as process `i` sees it
  // (changers first, then the log-outs).
  std::function<std::string(int)> workstation;
  std::string front_end_user_file;  // as the front end sees it
};

struct ContentionOutcome {
  int attempts = 0;  // runs of bkadmin in all
  int changed = 0;   // "Password changed"
  int logged_out = 0;
  int busy = 0;                         // refused with "User file busy", then tried again
  long log_ins = 0;                     // recorded by the front end meanwhile
  int lost = 0;                         // changes reported done that the file does not hold
  int torn = 0;                         // records whose name or slot was damaged
  bool count_right = false;             // the logged-in count equals the records
  std::vector<std::string> unexpected;  // other outcomes, as status: text
  std::string summary() const;
};

// The user file of `users_of_plan(plan)` users is written at `user_file`
// first; then everything runs, and the result is read back from there.
ContentionOutcome run_contention(const ContentionPlan& plan, const std::string& user_file);

}  // namespace bk::test
