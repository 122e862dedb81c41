// Password changes by several bkadmin processes while another process,
// playing the front end, records log-ins in the same records and in others
// under the same locks. Nothing may be lost or torn, every "Password
// changed" must be true, and every refusal must say so.
#include <cstdlib>
#include <iostream>

#include "e2e/e2e_fixture.h"
#include "support/contention.h"

namespace bk::test {
namespace {

class ContentionTest : public ProgramTest {};

TEST_F(ContentionTest, PasswordChangesLogOutsAndLogInsLoseNothing) {
  ContentionPlan plan;
  plan.log_outs = 2;
  // BKADMIN_CONTENTION=PROCESSESxCHANGES sets the size (bench/contention.sh).
  if (const char* size = std::getenv("BKADMIN_CONTENTION")) {
    std::sscanf(size, "%dx%d", &plan.password_changers, &plan.changes);
  }
  plan.workstation = [&](int) { return dir_.path(); };
  plan.front_end_user_file = user_file();
  const ContentionOutcome outcome = run_contention(plan, user_file());
  std::cout << outcome.summary() << "\n";
  EXPECT_EQ(outcome.unexpected, std::vector<std::string>{});
  EXPECT_GT(outcome.changed, 0);
  EXPECT_EQ(outcome.logged_out, plan.log_outs);
  EXPECT_GT(outcome.log_ins, 0);
  EXPECT_EQ(outcome.lost, 0);
  EXPECT_EQ(outcome.torn, 0);
  EXPECT_TRUE(outcome.count_right);
}

}  // namespace
}  // namespace bk::test
