#pragma once

namespace bk {

// The whole program: reads the command line and runs one job or the
// interactive mode. Returns the exit status, or ends through exit_program.
int run_program(int argc, char** argv);

}  // namespace bk
