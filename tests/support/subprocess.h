// Runs the built program (or any program) as a real child process: with
// pipes for its standard streams, or on a pseudo-terminal.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bk::test {

struct ProcessOptions {
  std::string program = BKADMIN_PATH;
  std::string argv0 = "bkadmin";
  std::vector<std::string> args;
  std::string cwd;                       // empty: the test's own
  std::vector<std::string> environment;  // NAME=value; nothing else is passed
  bool as_nobody = false;                // drop root first, so permissions count
  bool terminal = false;                 // standard streams on a pseudo-terminal
};

// The program with `args`, run in `cwd` with nothing but a fixed time zone
// and locale in its environment (so no PATH search).
inline ProcessOptions program_in(const std::string& cwd, std::vector<std::string> args) {
  ProcessOptions options;
  options.args = std::move(args);
  options.cwd = cwd;
  options.environment = {"TZ=UTC", "LANG=C"};
  return options;
}

// Sets NAME=value in `options`' environment, in the place of NAME's value
// there: a variable given twice would be read as the first.
inline void set_environment(ProcessOptions& options, const std::string& assignment) {
  const std::string name = assignment.substr(0, assignment.find('=') + 1);
  std::erase_if(options.environment, [&](const std::string& e) { return e.starts_with(name); });
  options.environment.push_back(assignment);
}

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;  // with `terminal`, everything the terminal showed
};

class Child {
 public:
  explicit Child(const ProcessOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void write(const std::string& text);
  void close_input();
  // Reads standard error (the terminal, with `terminal`) until `needle` has
  // appeared or `timeout_ms` has passed; true when it appeared.
  bool read_until(const std::string& needle, int timeout_ms = 20000);
  // True when the child ends within `timeout_ms`.
  bool exits_within(int timeout_ms);
  // Drains the output and waits for the end.
  ProcessResult finish();

  const std::string& err_so_far() const { return result_.err; }

 private:
  void pump(int timeout_ms);

  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool exited_ = false;
  ProcessResult result_;
};

// The argument and environment arrays of an exec, made before the fork: a
// child of a process with other threads may not allocate before it execs
// (another thread may have held the allocator's lock at the fork). They
// point into the strings given, which must outlive them.
struct ExecArrays {
  ExecArrays(const std::string& argv0, const std::vector<std::string>& args,
             const std::vector<std::string>& environment);
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// Starts the child, feeds it `input`, closes its input and waits for the end.
ProcessResult run_process(const ProcessOptions& options, const std::string& input = "");

}  // namespace bk::test
