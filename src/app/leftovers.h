// What a save may leave behind in the spec directory, by the one rule that
// -verify reports and -repair mends.
#pragma once

#include <string>
#include <vector>

#include "runtime/drive/platform.h"

namespace bk {

struct Leftover {
  std::string name;  // in the spec directory
  // The file whose save left it (styles.twx or a library); empty for a
  // temporary name of an earlier version's save, which such a save may be
  // using now (it takes no save lock): reported, never removed.
  std::string target;
};

// The scratch names of saves of the styles file and of libraries
// (`T.XXXXXX.tmp`), and the temporary names of earlier versions' saves
// (styles.tmp, styles.bak.new, and X.tmp beside a library X.lib), sorted by
// name. Nothing else counts: another *.tmp is somebody's file.
// A scratch name counts only beside its data file: `notes.lib.XXXXXX.tmp`
// where no notes.lib is belongs to no save of this installation. Found in
// the names of a directory, as listed (no link followed).
std::vector<Leftover> find_leftovers(const std::vector<DirectoryEntry>& entries);

}  // namespace bk
