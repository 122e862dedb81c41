// The installation on a drive that fails in the middle of a call: each
// operation that a job makes on the drive goes wrong in turn, in each way a
// file server may fail it (an error, ESTALE, carried out and then answered
// with an error, the server gone from it on, half an answer, ENOSPC at a
// flush or close). After every point the files are old or new, never torn;
// what the program said matches what the files hold; a retry on a healthy
// drive gets the job done; and -verify then finds nothing.
//
// CI runs every eighth point; BK_FAULT_SWEEP=full (scripts/fault-sweep)
// runs them all and prints the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/drive/platform.h"
#include "shared_drive/fault_drive.h"
#include "specs/spec_library_visit.h"
#include "styles/styles_visit.h"
#include "support/headless_session.h"
#include "support/saving_process.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "users/user_file.h"
#include "users/user_file_format.h"
#include "users/user_names.h"

namespace bk::test {
namespace {

constexpr std::size_t kUsers = 1100;  // the scans read two pieces

// What a job said: done, or not, in its words.
struct Said {
  bool done = false;
  std::string words;  // its messages (standard error, errors shown)
  std::string output;
  // -verify's status 1: it reported faults (none are there at any point,
  // the drive only failing).
  bool faults_reported = false;
};

// The files a point is judged by, as the server holds them.
struct Files {
  std::vector<std::uint8_t> users, styles, library, backup;
  bool operator==(const Files&) const = default;
};

struct Tally {
  int points = 0, torn = 0, wrong = 0, false_success = 0, failed_but_done = 0, lost = 0, not_retried = 0, verify = 0;
};

class FaultSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = LockFsDrive::unavailable(); !why.empty()) GTEST_SKIP() << why;
    drive_ = std::make_unique<FaultDrive>(dir_.path());
    ASSERT_EQ(drive_->failure(), "") << "the drive could not be mounted";
    full_ = std::getenv("BK_FAULT_SWEEP") != nullptr && std::string(std::getenv("BK_FAULT_SWEEP")) == "full";
    // BK_FAULT_SWEEP_AT=N: only the points at operation N (to look at one);
    // BK_FAULT_SWEEP_OPS: the healthy run's operations are printed.
    if (const char* at = std::getenv("BK_FAULT_SWEEP_AT")) only_ = std::atol(at);
  }
  void TearDown() override {
    if (drive_) {
      std::printf("%-26s points %4d  torn %d  wrong data %d  false success %d  failed but done %d  lost %d\n",
                  job_.c_str(), tally_.points, tally_.torn, tally_.wrong, tally_.false_success, tally_.failed_but_done,
                  tally_.lost);
    }
  }

  std::string server(const std::string& name) const { return drive_->server() + "/" + name; }
  std::string mounted(const std::string& name) const { return drive_->mount() + "/" + name; }

  // The installation as every point starts from: bob logged in; for
  // -repair, a wrong count and a scratch file left by a save to mend.
  void install() {
    std::vector<TestUser> users = {{"super", "root"}, {"guest"}};
    for (std::size_t i = users.size(); i < kUsers; ++i) users.push_back({"u" + std::to_string(i), "pw"});
    users[kUsers - 2] = {"bob", "old", 1, 1, k1995, "bob.log"};
    auto bytes = user_file_bytes(mounted("specs"), 1, users);
    bytes[173] = for_repair_ ? 5 : 1;
    // The server directory stays: the drive holds it open.
    for (const auto& entry : std::filesystem::directory_iterator(drive_->server())) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::create_directories(server("specs"));
    write_bytes(server("tarnwel3.ini"), bytes);
    std::filesystem::permissions(server("tarnwel3.ini"), std::filesystem::perms(0660));
    write_bytes(server("bob.log"), {1});
    write_bytes(server("specs/styles.twx"), kKinds[0].original());
    write_bytes(server("specs/styles.bak"), {1, 2, 3});
    write_bytes(server("specs/a.lib"), kKinds[1].original());
    if (for_repair_) write_bytes(server("specs/a.lib.x1y2z3.tmp"), {9});
  }
  Files files() const {
    return {read_bytes(server("tarnwel3.ini")), read_bytes(server("specs/styles.twx")),
            read_bytes(server("specs/a.lib")), read_bytes(server("specs/styles.bak"))};
  }
  Said run_program(std::vector<std::string> args, const std::string& input) {
    const ProcessResult r = run_process(program_in(drive_->mount(), std::move(args)), input);
    return {r.status == 0, r.err, r.out};
  }

  // The user file in regions (the header, then each record) as they are
  // compared: a record by what it means, its password in the clear and
  // without the stamp that each write sets to the time of writing.
  static std::vector<std::string> regions(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    if (bytes.size() < kUserFileHeaderSize) return {std::string(bytes.begin(), bytes.end())};
    out.emplace_back(bytes.begin(), bytes.begin() + kUserFileHeaderSize);
    std::size_t at = kUserFileHeaderSize;
    for (; at + kUserRecordSize <= bytes.size(); at += kUserRecordSize) {
      UserRecord record = decode_user_record(std::span(bytes).subspan(at).first<kUserRecordSize>());
      const std::string clear = clear_password(record);
      record.stamp = 0;
      record.password = {};
      const UserRecordBytes plain = encode_user_record(record);
      std::string region(plain.size() + 1 + clear.size(), '\1');
      std::copy(plain.begin(), plain.end(), region.begin());
      std::copy(clear.begin(), clear.end(), region.begin() + static_cast<std::ptrdiff_t>(plain.size() + 1));
      out.push_back(std::move(region));
    }
    if (at < bytes.size()) out.emplace_back(bytes.begin() + static_cast<long>(at), bytes.end());
    return out;
  }

  // Every region is old or new; `any_old` and `any_new` tell which of
  // those that the job changes are which.
  static bool regions_old_or_new(const std::vector<std::uint8_t>& now_bytes, const std::vector<std::uint8_t>& old_bytes,
                                 const std::vector<std::uint8_t>& done_bytes, bool* any_old, bool* any_new) {
    const std::vector<std::string> now = regions(now_bytes), old = regions(old_bytes), done = regions(done_bytes);
    const std::size_t count = std::max({now.size(), old.size(), done.size()});
    const auto at = [](const std::vector<std::string>& r, std::size_t i) { return i < r.size() ? r[i] : "(none)"; };
    for (std::size_t i = 0; i < count; ++i) {
      const std::string n = at(now, i), o = at(old, i), d = at(done, i);
      if (o == d) {
        if (n != o) return false;
      } else if (n == o) {
        *any_old = true;
      } else if (n == d) {
        *any_new = true;
      } else {
        return false;
      }
    }
    return true;
  }

  static bool same_users(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return regions(a) == regions(b);
  }

  // Runs `job` healthy, then fails each of its operations in turn, each
  // way that applies.
  void sweep(const std::string& name, const std::function<Said()>& job) {
    job_ = name;
    install();
    if (prepare_) prepare_();
    const Files old = files();
    drive_->heal();
    const Said healthy = job();
    const Files done = files();
    const std::vector<DriveOperation> operations = drive_->operations();
    ASSERT_TRUE(healthy.done) << healthy.words;
    verified_ = run_program({"-verify"}, "").output;
    ASSERT_FALSE(operations.empty());
    if (std::getenv("BK_FAULT_SWEEP_OPS") != nullptr) {
      for (std::size_t i = 0; i < operations.size(); ++i) {
        std::printf("%zu %s %s\n", i, operations[i].kind.c_str(), operations[i].path.c_str());
      }
    }
    struct Way {
      const char* what;
      int error;
      FaultHow how;
      std::function<bool(const std::string& kind)> applies;
    };
    const auto any = [](const std::string&) { return true; };
    const auto changes = [](const std::string& k) {
      return k == "write" || k == "create" || k == "unlink" || k == "rename" || k == "link" || k == "fsync" ||
             k == "fsyncdir" || k == "chmod" || k == "chown" || k == "utimens" || k == "flush" || k == "truncate";
    };
    const Way ways[] = {
        {"EIO", EIO, FaultHow::kFail, any},
        {"ESTALE", ESTALE, FaultHow::kFail,
         [](const std::string& k) { return k == "getattr" || k == "open" || k == "read" || k == "lock"; }},
        {"done, then EIO", EIO, FaultHow::kDoneThenFail, changes},
        {"server gone", EIO, FaultHow::kGone, any},
        {"short", 0, FaultHow::kShort, [](const std::string& k) { return k == "read" || k == "write"; }},
        {"ENOSPC", ENOSPC, FaultHow::kFail, [](const std::string& k) { return k == "fsync" || k == "flush"; }},
        {"EBUSY over an open file", EBUSY, FaultHow::kRefusedOverOpen,
         [](const std::string& k) { return k == "rename"; }},
    };
    // Each operation by its kind and its number among those of its kind.
    std::vector<long> of_kind(operations.size());
    std::map<std::string, long> counted;
    for (std::size_t i = 0; i < operations.size(); ++i) of_kind[i] = counted[operations[i].kind]++;
    int point = 0;
    for (const Way& way : ways) {
      for (std::size_t index = 0; index < operations.size(); ++index) {
        const DriveOperation& operation = operations[index];
        if (!way.applies(operation.kind)) continue;
        if (only_ && static_cast<long>(index) != *only_) continue;
        if (!full_ && !only_ && point++ % 8 != 0) continue;
        SCOPED_TRACE(std::string(way.what) + " at operation " + std::to_string(index) + " (" + operation.kind + " " +
                     std::to_string(of_kind[index]) + ", " + operation.path + ")");
        install();
        if (prepare_) prepare_();
        drive_->plan(operation.kind, of_kind[index], way.error, way.how);
        const Said said = job();
        if (only_) {
          std::printf("%s: said %s: %s\n", way.what, said.done ? "done" : "failed", said.words.c_str());
          for (const DriveOperation& op : drive_->operations())
            std::printf("  %s %s\n", op.kind.c_str(), op.path.c_str());
        }
        drive_->heal();
        judge(said, old, done, healthy, job);
      }
    }
    EXPECT_EQ(tally_.torn + tally_.wrong + tally_.false_success + tally_.failed_but_done + tally_.lost +
                  tally_.not_retried + tally_.verify,
              0);
  }

  void judge(const Said& said, const Files& old, const Files& done, const Said& healthy,
             const std::function<Said()>& job) {
    ++tally_.points;
    const Files now = files();
    // A record the drive did not confirm may be old, new or torn: the
    // program says so and asks for it to be checked, as for one that may
    // be damaged.
    const bool damaged_said = said.words.find("may be damaged") != std::string::npos ||
                              said.words.find("the drive did not confirm it") != std::string::npos;
    bool any_old = false, any_new = false;
    bool whole = regions_old_or_new(now.users, old.users, done.users, &any_old, &any_new);
    for (const auto& [n, o, d] :
         {std::tuple{&now.styles, &old.styles, &done.styles}, std::tuple{&now.library, &old.library, &done.library}}) {
      if (*o == *d) {
        whole = whole && *n == *o;
      } else if (*n == *o) {
        any_old = true;
      } else if (*n == *d) {
        any_new = true;
      } else {
        whole = false;
      }
    }
    if (!whole && !damaged_said) {
      ++tally_.torn;
      ADD_FAILURE() << "torn; said: " << said.words;
    }
    // A count that could not be written is said, and left for -repair.
    const bool count_said = said.words.find("-repair sets it") != std::string::npos ||
                            said.words.find("run -repair again") != std::string::npos;
    if (said.done && any_old && !count_said) {
      ++tally_.false_success;
      ADD_FAILURE() << "said done, but a file is as it was: " << said.words;
    }
    // A batch that ended part way says which of its lines were done.
    const bool part_said = said.words.find("(part done:") != std::string::npos;
    if (!said.done && any_new && !damaged_said && !count_said && !part_said) {
      ++tally_.failed_but_done;
      ADD_FAILURE() << "said failed, but the change was made: " << said.words;
    }
    if (!healthy.output.empty() && !healthy.output.starts_with(said.output)) {
      ++tally_.wrong;
      ADD_FAILURE() << "printed what the file does not hold";
    }
    if (said.done && said.output != healthy.output) {
      ++tally_.wrong;
      ADD_FAILURE() << "said done, but printed a part";
    }
    if (said.faults_reported) {
      ++tally_.wrong;
      ADD_FAILURE() << "reported damage that is not there: " << said.output;
    }
    // The previous styles file is never lost without a word: it is the
    // styles file itself, its backup, or the copy that a notice names, or
    // the notice says that the backup could not be made.
    constexpr std::string_view kKeptAs = "the previous file is ";
    const std::size_t kept_at = said.words.find(kKeptAs);
    const bool kept = kept_at != std::string::npos &&
                      read_bytes(server("specs/" + said.words.substr(kept_at + kKeptAs.size()))) == old.styles;
    if (done.styles != old.styles && now.styles != old.styles && now.backup != old.styles && !kept &&
        said.words.find("could not be made") == std::string::npos) {
      ++tally_.lost;
      ADD_FAILURE() << "the previous styles file is gone";
    }
    // What the program told the administrator to mend is mended by
    // -repair or by looking at the record; a retry cannot undo it.
    const bool told_to_mend = count_said || damaged_said;
    if (any_old && !told_to_mend) {
      const Said again = job();
      if (!again.done || !same_users(files().users, done.users) || files().styles != done.styles ||
          files().library != done.library) {
        ++tally_.not_retried;
        ADD_FAILURE() << "a retry did not get it done: " << again.words;
      }
    }
    Said verify = run_program({"-verify"}, "");
    // Scratch files that a save could not remove with the drive failing
    // are what the next save or -repair removes.
    if (verify.output != verified_ && (told_to_mend || only_scratch_files_added(verify.output))) {
      (void)run_program({"-repair"}, "root\n");
      verify = run_program({"-verify"}, "");
    }
    if (verify.output != verified_) {
      ++tally_.verify;
      ADD_FAILURE() << "-verify on the healthy drive: " << verify.output;
    }
  }

  bool only_scratch_files_added(const std::string& found) const {
    std::istringstream lines(found);
    std::string line;
    while (std::getline(lines, line)) {
      if (verified_.find(line + "\n") == std::string::npos &&
          line.find(": a temporary file of a save that did not finish") == std::string::npos) {
        return false;
      }
    }
    return true;
  }

  TempDir dir_;
  std::unique_ptr<FaultDrive> drive_;
  bool full_ = false;
  bool for_repair_ = false;
  std::optional<long> only_;
  // Run after each install, on the healthy drive, before the job: what
  // the job goes on from (a visit that has saved once already).
  std::function<void()> prepare_;
  std::string job_;
  std::string verified_;  // what -verify finds once the job is done on a healthy drive
  Tally tally_;
};

TEST_F(FaultSweepTest, ChangePassword) {
  sweep("-chpwd", [&] { return run_program({"-chpwd", "bob"}, "old\nnew\nnew\n"); });
}

TEST_F(FaultSweepTest, LogOut) {
  sweep("-logout", [&] { return run_program({"-logout", "bob"}, "root\n"); });
}

TEST_F(FaultSweepTest, AddANewUser) {
  sweep("-useradd of a new name", [&] { return run_program({"-useradd", "carol"}, "root\npw\npw\n"); });
}

TEST_F(FaultSweepTest, AddAnExistingName) {
  // Refused on a healthy drive; never a second bob.
  sweep("-useradd of an existing name", [&] {
    Said said = run_program({"-useradd", "bob"}, "root\npw\npw\n");
    said.done = said.words.find("User 'bob' exists") != std::string::npos;
    return said;
  });
}

TEST_F(FaultSweepTest, SetAPassword) {
  sweep("-setpwd", [&] { return run_program({"-setpwd", "bob"}, "root\nnew\nnew\n"); });
}

TEST_F(FaultSweepTest, DeleteAUser) {
  sweep("-userdel", [&] { return run_program({"-userdel", "bob"}, "root\n"); });
}

// A batch's points: a pass that ends part way lists on standard output
// the lines it did, and the same batch run again finishes the rest.
Said batch_said(Said said) {
  if (!said.done && said.output.starts_with("line ")) said.words += " (part done: " + said.output + ")";
  if (!said.done) said.output.clear();
  return said;
}

TEST_F(FaultSweepTest, AddABatch) {
  sweep("-useradd - of two", [&] { return batch_said(run_program({"-useradd", "-"}, "root\ncarol:pw\ndave:pw2\n")); });
}

TEST_F(FaultSweepTest, SetABatch) {
  sweep("-setpwd - of two", [&] { return batch_said(run_program({"-setpwd", "-"}, "root\nu5:new5\nbob:new\n")); });
}

TEST_F(FaultSweepTest, DeleteABatch) {
  sweep("-userdel - of two", [&] { return batch_said(run_program({"-userdel", "-"}, "root\nu5\nbob\n")); });
}

TEST_F(FaultSweepTest, Repair) {
  for_repair_ = true;
  // What it mends and what it leaves is its answer: a leftover that could
  // not be removed is left, and said so (status 1), and a check after the
  // mends that cannot read ends with 2. So the count's mend is judged by
  // its line, and by the file as for every job.
  sweep("-repair", [&] {
    Said said = run_program({"-repair"}, "root\n");
    said.done = said.output.find("mended: the header counted") != std::string::npos;
    said.output.clear();
    return said;
  });
}

TEST_F(FaultSweepTest, ListUsers) {
  sweep("-ulist", [&] { return run_program({"-ulist"}, "root\n"); });
}

TEST_F(FaultSweepTest, ListUsersForScripts) {
  sweep("-json -ulist", [&] { return run_program({"-json", "-ulist"}, "root\n"); });
}

TEST_F(FaultSweepTest, ListStyles) {
  sweep("-stlist", [&] { return run_program({"-stlist"}, "root\n"); });
}

TEST_F(FaultSweepTest, ListStylesForScripts) {
  sweep("-json -stlist", [&] { return run_program({"-json", "-stlist"}, "root\n"); });
}

TEST_F(FaultSweepTest, ListALibrary) {
  sweep("-liblist", [&] { return run_program({"-liblist", "a.lib"}, "root\n"); });
}

TEST_F(FaultSweepTest, ListALibraryForScripts) {
  sweep("-json -liblist", [&] { return run_program({"-json", "-liblist", "a.lib"}, "root\n"); });
}

// Status 0 where all is sound; 2 where the drive kept it from checking; 1,
// faults, is damage reported where there is none.
Said verify_said(const ProcessResult& r) { return {r.status == 0, r.err, r.status == 0 ? r.out : "", r.status == 1}; }

TEST_F(FaultSweepTest, Verify) {
  sweep("-verify", [&] { return verify_said(run_process(program_in(drive_->mount(), {"-verify"}), "")); });
}

TEST_F(FaultSweepTest, VerifyForScripts) {
  sweep("-json -verify", [&] {
    return verify_said(run_process(program_in(drive_->mount(), {"-json", "-verify"}), ""));
  });
}

TEST_F(FaultSweepTest, ResetSuper) {
  sweep("-resetsuper", [&] { return run_program({"-resetsuper"}, "new\nnew\n"); });
}

// The editors run in this process, on the drive as the system sees it.
Said table_save(const TableKind& kind, const std::string& directory, bool styles) {
  std::vector<int> errors;
  Said said;
  if (styles) {
    std::optional<StylesVisit> visit =
        StylesVisit::open(system_platform(), directory, [&](int error) { errors.push_back(error); });
    if (visit) {
      visit->entries[0].deleted = true;
      said.done = visit->save();
      if (said.done) said.words = visit->backup_notice().value_or("");
    }
  } else {
    const std::function<int()> save = kind.edit(system_platform(), directory, directory + "/" + kind.file, 1, errors);
    said.done = save && save() == 0;
  }
  for (const int error : errors) said.words += " error " + std::to_string(error);
  return said;
}

TEST_F(FaultSweepTest, StylesSave) {
  sweep("styles save", [&] { return table_save(kKinds[0], mounted("specs"), true); });
}

// The second SAVE of a visit: the first has replaced the file (on this
// drive, which refuses nothing, with the file as opened still open), and
// the second copies from the file as opened, not from the first's copy.
TEST_F(FaultSweepTest, AVisitsSecondStylesSave) {
  std::unique_ptr<StylesVisit> visit;
  std::vector<int> errors;
  prepare_ = [&] {
    visit.reset();
    std::optional<StylesVisit> opened =
        StylesVisit::open(system_platform(), mounted("specs"), [&](int error) { errors.push_back(error); });
    ASSERT_TRUE(opened);
    visit = std::make_unique<StylesVisit>(std::move(*opened));
    visit->entries[0].deleted = true;
    ASSERT_TRUE(visit->save());
    errors.clear();
  };
  sweep("styles save, the second", [&] {
    Said said;
    visit->entries[1].deleted = true;
    said.done = visit->save();
    if (said.done) said.words = visit->backup_notice().value_or("");
    for (const int error : errors) said.words += " error " + std::to_string(error);
    errors.clear();
    return said;  // the visit stays: a retry is its next SAVE
  });
}

TEST_F(FaultSweepTest, LibrarySave) {
  sweep("library save", [&] { return table_save(kKinds[1], mounted("specs"), false); });
}

TEST_F(FaultSweepTest, UserNamesChange) {
  // ADD carol, then leave: the list is written.
  sweep("USER NAMES change", [&] {
    std::vector<int> errors;
    HeadlessSession session(system_platform(), &errors);
    MemoryTerminal& terminal = session.terminal;
    bool opened = false;  // a menu that cannot read the user file does not open, without a word
    terminal.then([&] { opened = true; });
    terminal.press(KeyCode::kHome);
    terminal.press(KeyCode::kEnter);
    terminal.press(KeyCode::kEnd);
    terminal.press(KeyCode::kBackspace, 30);
    terminal.type("carol");
    terminal.press(KeyCode::kTab);
    terminal.type("pw");
    terminal.press(KeyCode::kEnter);
    terminal.press(KeyCode::kEscape);
    // What a failed save shows (its error, a notice) is read off the last
    // line, each dismissed with a key that the menu itself ignores.
    Said said;
    for (int i = 0; i < 3; ++i) {
      terminal.then([&] { said.words += " " + terminal.row(23); });
      terminal.type("Z");
    }
    UserFile user_file(system_platform(), mounted("tarnwel3.ini"));
    run_user_names(session.context, user_file);
    said.done = opened && errors.empty();
    for (const int error : errors) said.words += " error " + std::to_string(error);
    return said;
  });
}

}  // namespace
}  // namespace bk::test
