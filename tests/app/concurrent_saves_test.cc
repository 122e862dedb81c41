// Two administrators saving the same styles file, or the same library, at
// the same moment: each in a process of its own, as on two workstations.
// Once with one save held inside its save lock, so that the interleaving is
// certain, and in a loop without any hold, where the race is free.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/installation_check.h"
#include "specs/spec_library_visit.h"
#include "styles/style_listing.h"
#include "styles/styles_visit.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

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

void PrintTo(const TableKind& kind, std::ostream* out) { *out << kind.name; }

template <class Visit>
std::function<int()> saver(std::optional<Visit> visit, std::vector<int>& errors) {
  auto held = std::make_shared<std::optional<Visit>>(std::move(visit));
  return [held, &errors] {
    if ((**held).save()) return 0;
    return errors.empty() ? -1 : errors.back();
  };
}

const TableKind kKinds[] = {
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
       if (!visit) return std::function<int()>();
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
       if (!visit) return std::function<int()>();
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

class ConcurrentSavesTest : public ::testing::TestWithParam<TableKind> {
 protected:
  void SetUp() override {
    write_bytes(user_file(), user_file_bytes(dir_.path(), 1, {{"super"}, {"guest"}}));
    ::chmod(user_file().c_str(), 0660);
    // What each administrator's save makes, when it is the only one.
    for (const int edit : {1, 2}) {
      reset();
      std::vector<int> errors;
      FaultyPlatform platform;
      ASSERT_EQ(kind().edit(platform, dir_.path(), target(), edit, errors)(), 0);
      saved_[edit] = read_bytes(target());
    }
    reset();
  }
  const TableKind& kind() const { return GetParam(); }
  std::string target() const { return dir_.file(kind().file); }
  std::string user_file() const { return dir_.file("tarnwel3.ini"); }
  void reset() {
    std::filesystem::remove(target());
    if (kind().backup != nullptr) std::filesystem::remove(dir_.file(kind().backup));
    write_bytes(target(), kind().original());
  }
  static ino_t inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // The faults that -verify finds in the installation.
  std::string verify() {
    std::string out;
    (void)check_installation(system_platform(), user_file(), [&](std::string_view text) { out += text; });
    return out;
  }
  // The file is one whole saved copy or the old file; the backup, where
  // kept, a file of its own.
  void expect_whole(const std::string& when) {
    const auto now = read_bytes(target());
    EXPECT_TRUE(now == saved_[1] || now == saved_[2] || now == kind().original()) << when << ": a torn file";
    if (kind().backup != nullptr && exists(dir_.file(kind().backup))) {
      EXPECT_NE(inode(dir_.file(kind().backup)), inode(target())) << when << ": the backup is the live file";
    }
    EXPECT_EQ(verify(), "") << when;
  }

  TempDir dir_;
  std::map<int, std::vector<std::uint8_t>> saved_;
};

TEST_P(ConcurrentSavesTest, ASaveInsideAnotherIsRefusedAndSoIsOneAfterIt) {
  SavingProcess first(kind(), dir_.path(), 1, true);
  SavingProcess second(kind(), dir_.path(), 2, false);
  ASSERT_EQ(first.hear(), 'o');
  ASSERT_EQ(second.hear(), 'o');
  first.go();
  ASSERT_EQ(first.hear(), 'r') << "the first save stops at its rename";
  const std::vector<std::string> scratch = dir_.temporary_files();
  ASSERT_FALSE(scratch.empty()) << "the first save's new copy";

  // The listing and the check, run now, remove nothing of the save.
  std::string listing;
  list_styles_file(
      system_platform(), dir_.path(), [](int) {}, [&](std::string_view text) { listing += text; });
  std::string checked;
  (void)check_installation(system_platform(), user_file(), [&](std::string_view text) { checked += text; });
  EXPECT_EQ(dir_.temporary_files(), scratch);

  second.go();
  EXPECT_EQ(second.result(), kErrorChangedFile) << "another save is running";
  EXPECT_EQ(read_bytes(target()), kind().original());
  first.go();
  EXPECT_EQ(first.result(), 0);
  EXPECT_EQ(read_bytes(target()), saved_[1]);
  if (kind().backup != nullptr) EXPECT_EQ(read_bytes(dir_.file(kind().backup)), kind().original());
  expect_whole("after the first save");
}

TEST_P(ConcurrentSavesTest, ASaveAfterAnotherWorkstationSavedIsRefusedAndTheEditsStay) {
  std::vector<int> errors;
  FaultyPlatform platform;
  const std::function<int()> late = kind().edit(platform, dir_.path(), target(), 2, errors);
  {
    SavingProcess other(kind(), dir_.path(), 1, false);
    ASSERT_EQ(other.hear(), 'o');
    other.go();
    ASSERT_EQ(other.result(), 0);
  }
  const auto theirs = read_bytes(target());
  ASSERT_EQ(theirs, saved_[1]);
  EXPECT_EQ(late(), kErrorChangedFile);
  EXPECT_EQ(read_bytes(target()), theirs) << "the other workstation's save stands";
  EXPECT_EQ(late(), kErrorChangedFile) << "the working copy is kept, and saving again is refused again";
  expect_whole("after the refused save");
}

TEST_P(ConcurrentSavesTest, TwoSavesAtOnceNeverTearTheFileNorBothSucceed) {
  constexpr int kRuns = 24;
  int saved = 0, refused = 0, failed = 0, torn = 0;
  for (int run = 0; run < kRuns; ++run) {
    reset();
    SavingProcess one(kind(), dir_.path(), 1, false);
    SavingProcess two(kind(), dir_.path(), 2, false);
    ASSERT_EQ(one.hear(), 'o');
    ASSERT_EQ(two.hear(), 'o');
    one.go();
    two.go();
    const int results[] = {one.result(), two.result()};
    int saved_now = 0;
    for (const int r : results) {
      if (r == 0) {
        ++saved_now;
      } else if (r == kErrorChangedFile) {
        ++refused;
      } else {
        ++failed;
      }
    }
    saved += saved_now;
    EXPECT_EQ(saved_now, 1) << "run " << run << ": exactly one of two sound saves takes the file";
    const auto now = read_bytes(target());
    if (results[0] == 0) EXPECT_EQ(now, saved_[1]) << "run " << run;
    if (results[1] == 0) EXPECT_EQ(now, saved_[2]) << "run " << run;
    if (now != saved_[1] && now != saved_[2] && now != kind().original()) ++torn;
    expect_whole("run " + std::to_string(run));
    EXPECT_EQ(dir_.temporary_files(), std::vector<std::string>{}) << "run " << run;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(saved + refused, 2 * kRuns);
  RecordProperty("saved", saved);
  RecordProperty("refused", refused);
  std::printf("%s: %d runs, %d saved, %d refused, %d failed, %d torn\n", kind().name, kRuns, saved, refused, failed,
              torn);
}

INSTANTIATE_TEST_SUITE_P(TableFiles, ConcurrentSavesTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TableKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace bk::test
