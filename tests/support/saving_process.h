// Saves of a table file by processes of their own, as by administrators
// on two workstations: each kind of table file, how to make it, edit it in
// a visit and save it, and a child process that saves when told.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "specs/spec_library_visit.h"
#include "styles/styles_visit.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"

namespace bk::test {

// One kind of table file: how to make it, edit it in a visit and save it.
struct TableKind {
  const char* name;
  const char* file;    // in the spec directory
  const char* backup;  // nothing when saves keep none
  std::function<std::vector<std::uint8_t>()> original;
  // Opens a visit on `path` in `directory`, makes edit `edit` (1 or 2: two
  // administrators' different changes) and returns a function that saves
  // it: 0, or the error shown. Nothing when the visit did not open.
  std::function<std::function<int()>(Platform&, const std::string& directory, const std::string& path, int edit,
                                     std::vector<int>& errors)>
      edit;
};

inline void PrintTo(const TableKind& kind, std::ostream* out) { *out << kind.name; }

template <class Visit>
inline std::function<int()> saver(std::optional<Visit> visit, std::vector<int>& errors) {
  auto held = std::make_shared<std::optional<Visit>>(std::move(visit));
  return [held, &errors] {
    if ((**held).save()) return 0;
    return errors.empty() ? -1 : errors.back();
  };
}

inline const TableKind kKinds[] = {
    {"styles", "styles.twx", "styles.bak",
     [] {
       return styles_file_bytes({{.name = "Alpha", .block = pattern(4000, 1)},
                                 {.name = "Beta", .block = pattern(9000, 2)},
                                 {.name = "Gamma", .block = pattern(300, 3)}},
                                9000, BlockLayout::kScattered);
     },
     [](Platform& platform, const std::string& directory, const std::string&, int edit, std::vector<int>& errors) {
       std::optional<StylesVisit> visit =
           StylesVisit::open(platform, directory, [&errors](int error) { errors.push_back(error); });
       if (!visit || visit->entries.size() < 3) return std::function<int()>();  // not the file of three
       if (edit == 1) visit->entries[0].deleted = true;
       if (edit == 2) visit->entries[1].name = "Renamed";
       return saver(std::move(visit), errors);
     }},
    {"library", "a.lib", nullptr,
     [] {
       return spec_library_bytes({{.name = "first", .data = pattern(5000, 4)},
                                  {.name = "second", .data = pattern(7000, 5)},
                                  {.name = "third", .data = pattern(100, 6)}},
                                 7000, BlockLayout::kScattered);
     },
     [](Platform& platform, const std::string&, const std::string& path, int edit, std::vector<int>& errors) {
       std::optional<SpecLibraryVisit> visit =
           SpecLibraryVisit::open(platform, path, [&errors](int error) { errors.push_back(error); });
       if (!visit || visit->entries.size() < 3) return std::function<int()>();
       if (edit == 1) visit->entries[2].flags |= kSpecDeleted;
       if (edit == 2) visit->entries[0].name = "renamed";
       return saver(std::move(visit), errors);
     }},
};

// A save in a child process: it opens its visit and makes its edit at
// once, then saves when told; with `hold`, it stops just before its rename
// (inside its save lock, the new copy complete) until told again.
class SavingProcess {
 public:
  SavingProcess(const TableKind& kind, const std::string& directory, int edit, bool hold) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      in_ = to_child[0];
      out_ = from_child[1];
      FaultyPlatform platform;
      std::vector<int> errors;
      std::function<int()> save = kind.edit(platform, directory, directory + "/" + kind.file, edit, errors);
      bool stopped = false;
      if (hold) {
        platform.fail_rename = [&](const std::string&, const std::string& to) {
          // The first rename over the file itself.
          if (!stopped && to == directory + "/" + kind.file) {
            stopped = true;
            say('r');
            hear();
          }
          return false;
        };
      }
      say(save ? 'o' : 'x');
      hear();
      const int result = save ? save() : -1;
      say(static_cast<char>(result));
      _exit(0);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = from_child[0];
    out_ = to_child[1];
  }
  ~SavingProcess() {
    ::close(in_);
    ::close(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  SavingProcess(const SavingProcess&) = delete;
  SavingProcess& operator=(const SavingProcess&) = delete;

  // What the child says next ('o' opened, 'r' at its rename), waiting for it.
  char hear() {
    char c = 0;
    return ::read(in_, &c, 1) == 1 ? c : '?';
  }
  void say(char c) { (void)!::write(out_, &c, 1); }
  // Lets the child go on.
  void go() { say('g'); }
  // Waits for the child's save: 0, or the error it showed.
  int result() { return static_cast<signed char>(hear()); }

 private:
  int pid_ = -1;
  int in_ = -1, out_ = -1;
};

}  // namespace bk::test
