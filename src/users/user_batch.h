// Many users at once: -useradd -, -setpwd -, -userdel - and -logout -. A
// batch is checked whole under the user file's lock before anything is
// written (any refusal writes nothing), then applied in one pass in slot
// order, each change as its single job makes it, the file read once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/code_page.h"
#include "runtime/text/typed_text.h"
#include "users/user_file.h"

namespace bk {

enum class BatchJob { kAdd, kSetPassword, kDelete, kLogOut };

// What the summary line says the batch did to its users: "added", ...
std::string_view batch_verb(BatchJob job);

// One line of a batch that names a user: its number in the input (from
// 1), the name and, for kAdd and kSetPassword, the password, both in the
// code page's bytes.
struct BatchLine {
  std::size_t number = 0;
  std::string name;
  std::string password;
};

// What is said of one line: why it was refused or passed over, or what
// was done.
struct LineNote {
  std::size_t number = 0;
  std::string text;
  bool operator==(const LineNote&) const = default;
};

struct ParsedBatch {
  std::vector<BatchLine> lines;
  std::vector<LineNote> refused;  // lines that name no user as the job needs
};

// The batch in `text`, the rest of standard input in the locale's encoding
// (`typed`): `NAME:PASSWORD` lines for kAdd and kSetPassword (the password
// is all after the first colon), one NAME a line for the others. Blank
// lines and lines that begin with '#' are passed over, a carriage return
// before a line end is dropped, and the last line needs no line end.
ParsedBatch parse_batch(std::string_view text, BatchJob job, const TypedText& typed, const CodePage& code_page);

struct BatchResult {
  enum class End {
    kDone,     // every line applied or passed over
    kRefused,  // nothing written: `refused` lists every refused line
    kFailed,   // could not run, or ended part way: `done` lists what was done
  };
  End end = End::kDone;
  std::vector<LineNote> refused;
  // Lines already so (a user added before with the same password, one not
  // logged in, one deleted): a batch run again after a failure finishes
  // the rest.
  std::vector<LineNote> passed_over;
  std::vector<LineNote> done;
  std::string failure;                // with kFailed: why, in one line
  std::vector<std::string> warnings;  // whole lines: log-in files kept, a count not set
};

// Checks `batch` as each line's single job would and, when nothing is
// refused, applies it under the write lock on bytes 0 to 9 999. `opened`
// is the run's user file open for writing already, if it is.
BatchResult run_batch(UserFile& user_file, BatchJob job, const ParsedBatch& batch, File opened = File());

}  // namespace bk
