// The job table is the one list of jobs: the usage text is made from it,
// and the bash completion and the manual page's SYNOPSIS are checked
// against it, so a job added to one and not the others fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/jobs.h"
#include "app/options.h"

namespace bk {
namespace {

std::string source_file(const std::string& path) {
  std::ifstream in(std::string(BK_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of `text` between `from` and the next `to`.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(JobList, TheUsageTheCompletionAndTheManualPageNameEveryJob) {
  const std::string completion = source_file("data/completion/bkadmin");
  const std::string offered = " " + between(completion, "compgen -W '", "'").substr(12) + " ";
  const std::string user_name_case = between(completion, "case $prev in", ")");
  const std::string synopsis = between(source_file("docs/bkadmin.1"), ".SH SYNOPSIS", ".SH DESCRIPTION");
  ASSERT_FALSE(offered.empty());
  ASSERT_FALSE(synopsis.empty());
  for (const Job& job : kJobs) {
    const std::string word(job.word);
    SCOPED_TRACE(word);
    EXPECT_NE(usage_text().find("  " + word + " "), std::string::npos);
    EXPECT_NE(offered.find(" " + word + " "), std::string::npos) << "the completion offers it";
    // The manual page writes a dash as \-.
    EXPECT_NE(synopsis.find("\\" + word), std::string::npos) << "the SYNOPSIS names it";
    const bool takes_a_name = job.parameters.starts_with("uname");
    EXPECT_EQ(user_name_case.find(word) != std::string::npos, takes_a_name)
        << "the completion offers nothing after a job that takes a user name";
  }
  // Nothing offered that is neither a job nor an option.
  std::istringstream words(offered);
  for (std::string word; words >> word;) {
    const bool job = std::any_of(kJobs.begin(), kJobs.end(), [&](const Job& j) { return j.word == word; });
    EXPECT_TRUE(job || usage_text().find("  " + word.substr(0, 2)) != std::string::npos ||
                usage_text().find("(also " + word + ")") != std::string::npos)
        << word << " is offered but is no job or option";
  }
  EXPECT_NE(synopsis.find("\\-\\-"), std::string::npos) << "the SYNOPSIS shows --";
}

}  // namespace
}  // namespace bk
