// The command-line jobs, one row each. The rows stand in the order of
// precedence: when several jobs are given, the first of them in this table
// runs. The option scan reads the words, -help prints the usage lines, and
// run_program runs the row's function; a new job is one row and its
// function.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/drive/platform.h"
#include "users/user_file_search.h"

namespace bk {

struct Options;

struct Job {
  std::string_view word;        // the option that asks for it
  std::string_view parameters;  // what follows the word in its usage line
  std::string_view summary;     // the rest of its usage line
  void (*run)(Platform& platform, const Options& options);
  // Made for scripts: no prompt unless standard input is a terminal, a
  // failure told in one line without waiting, exactly the parameters of
  // its usage line, and the exit statuses of exit_program.
  bool for_scripts = false;
  bool has_json_form = false;  // -json makes it write JSON Lines
  // The parameters that are texts of the code page (names, not paths),
  // one bit each from the first: read from the locale's encoding.
  std::uint32_t code_page_parameters = 0;
};

// "Please use: bkadmin WORD PARAMETERS", the words for a job given the
// wrong parameters.
std::string usage_message(const Job& job);

// How many parameters a job made for scripts takes: the words of its
// usage line.
std::size_t parameter_count(const Job& job);

// Every job, in the order in which the first given wins.
extern const std::span<const Job> kJobs;

// `given` (from the command line or standard input, in the locale's
// encoding) as the code page's bytes; ends the program with "Character not
// in code page" and `shown` when it holds a character the code page lacks.
std::string in_code_page(const std::string& given, std::string_view shown);

// The user file found along the search path (its path set, and opened
// where the search could); ends the program when there is none, or when
// the drive failed to answer for a candidate.
UserFileSearch require_user_file(Platform& platform);

// Says once on standard error (not when started by the front end) that the
// mount holding `path` keeps its locks local or carries none: a job that
// writes there is not safe against other workstations.
// `found`, where given, is what a look at it found (no call is made then).
void warn_of_local_locks(Platform& platform, const std::string& path, const std::optional<FileInfo>& found = {});

}  // namespace bk
