/*
 * Turns batch text into lines and carries them out against the user file: run_batch makes one
 * BatchRun, which begins a pass under the lock, scans the records, checks the lines and only then
 * applies them. Entry i of found_ belongs to entry i of lines_, and the indexes that check hands
 * to the applying functions point into both. Refusals from parsing, from the checks or from the
 * count of free room stop the run before its first write. A failure after that point leaves the
 * earlier changes in place, and the result lists them.
 */
#include "users/user_batch.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "runtime/terminal/console.h"
#include "runtime/text/coding.h"
#include "runtime/text/text_format.h"
#include "ui/program_texts.h"
#include "users/change_password.h"
#include "users/log_out.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"
#include "users/user_jobs.h"
#include "users/user_record_writer.h"
#include "users/user_trail.h"
#include "users/user_write_results.h"

namespace bk {
namespace {

// A workstation holds a record's lock for the moment of its write: a
// batch tries again for about a second before it is busy, where a single
// job tells a script at once.
constexpr int kLockTries = 200;
// 200 tries have 199 pauses between them, so a lock that stays taken costs about 995 ms of waiting
// before the attempt gives up.
constexpr int kLockPauseMs = 5;

bool takes_passwords(BatchJob job) { return job == BatchJob::kAdd || job == BatchJob::kSetPassword; }

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// What the scan found of a line's user: the first record of that name.
struct Found {
  std::uint32_t slot = 0;
  bool shows_log_in = false;
  bool same_password = false;  // the record holds the line's password already
};

// One batch run: the lines, what the scan found of them, and the notes.
class BatchRun {
 public:
  // `batch` must outlive the run: lines_ refers to its vector, and the maps in scan and check hold
  // views of its names.
  BatchRun(UserFile& user_file, BatchJob job, const ParsedBatch& batch)
      : user_file_(user_file), job_(job), lines_(batch.lines), found_(batch.lines.size()) {
    result_.refused = batch.refused;
    // False from `try_lock` asks for another try, so callers return true both for success and for
    // a failure that waiting cannot mend. The closure holds `this`: a copied or moved BatchRun
    // would go on using the old object.
    attempts_ = [this](const std::function<bool()>& try_lock) {
      for (int tries = 1;; ++tries) {
        if (try_lock()) return true;
        if (tries == kLockTries) return false;
        user_file_.platform().pause(kLockPauseMs);
      }
    };
  }

  BatchResult run(File opened);

 private:
  [[nodiscard]] bool scan(UserFilePass& pass);
  // The lines to apply, in line order, once each line is checked.
  std::vector<std::size_t> check();
  void apply(UserFilePass& pass, std::vector<std::size_t> lines);
  void add(UserFilePass& pass, const std::vector<std::size_t>& lines);
  void set_passwords(UserFilePass& pass, const std::vector<std::size_t>& lines);
  void log_out_or_delete(UserFilePass& pass, const std::vector<std::size_t>& lines);

  // The single jobs' words, without the line end some of them carry.
  void refuse(std::size_t i, std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    result_.refused.push_back({lines_[i].number, std::move(text)});
  }
  void pass_over(std::size_t i, std::string text) {
    result_.passed_over.push_back({lines_[i].number, std::move(text)});
  }
  void done(std::size_t i) {
    result_.done.push_back({lines_[i].number, "'" + shown_name(lines_[i].name) + "' " + std::string(batch_verb(job_))});
  }
  // Ends the pass part way (or before it began).
  void fail(const Status& status, std::optional<std::size_t> at = std::nullopt) {
    result_.end = BatchResult::End::kFailed;
    result_.failure = status.message();
    if (at) result_.failure = "line " + std::to_string(lines_[*at].number) + ": " + result_.failure;
  }
  bool failed() const { return result_.end == BatchResult::End::kFailed; }

  UserFile& user_file_;
  BatchJob job_;
  const std::vector<BatchLine>& lines_;
  std::vector<std::optional<Found>> found_;
  std::vector<std::uint32_t> free_slots_;  // for kAdd, at most one a line
  // Slots seen by the scan, free ones included, which is also where new records are appended.
  std::uint32_t records_ = 0;
  LockAttempts attempts_;
  BatchResult result_;
};

BatchResult BatchRun::run(File opened) {
  LogOut begun = LogOut::kOpenFailed;
  std::optional<UserFilePass> pass = UserFilePass::begin(user_file_, attempts_, begun, std::move(opened));
  if (!pass) {
    fail(job_status(begun, ""));
    return result_;
  }
  if (!scan(*pass)) return result_;
  std::vector<std::size_t> lines = check();
  // The scan and the checks run even when parsing refused lines, so one run reports the refusals
  // of both steps. Parsing's notes stand first in the list, hence the sort by line number.
  if (!result_.refused.empty()) {
    std::stable_sort(result_.refused.begin(), result_.refused.end(),
                     [](const LineNote& a, const LineNote& b) { return a.number < b.number; });
    result_.end = BatchResult::End::kRefused;
    result_.passed_over.clear();  // nothing is done, so nothing is passed over either
    return result_;
  }
  apply(*pass, std::move(lines));
  return result_;
}

// A name's first two bytes, as a cheap first look before a lookup by the
// whole name: most records are no line's.
std::size_t two_bytes_of(std::string_view name) {
  const auto byte = [&](std::size_t i) { return i < name.size() ? static_cast<unsigned char>(name[i]) : 0U; };
  // "ab" gives 0x6162 and "a" gives 0x6100, so a result is below 65 536 and fits the table in
  // scan. The cast keeps bytes from 0x80 up from turning negative.
  return byte(0) << 8 | byte(1);
}

bool BatchRun::scan(UserFilePass& pass) {
  // A name counts as a record holds it: the line that gives it first.
  std::unordered_map<std::string_view, std::size_t> named;
  std::vector<bool> starts(std::size_t{1} << 16);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!record_can_hold(lines_[i].name)) continue;
    named.emplace(lines_[i].name, i);
    starts[two_bytes_of(lines_[i].name)] = true;
  }
  const LogOut scanned =
      pass.scan([&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes, bool shows) {
        // Set before the early returns, so that free slots and users of no line count too: after
        // slots 0 to 41 it is 42.
        records_ = slot + 1;
        namespace r = user_record_layout;
        const std::string_view name = field_text(bytes, r::kNameOffset, kStoredNameLength);
        if (name.empty()) {
          // More free slots than lines could not be used, so the list stops there however many the
          // file has.
          if (job_ == BatchJob::kAdd && free_slots_.size() < lines_.size()) free_slots_.push_back(slot);
          return;
        }
        if (!starts[two_bytes_of(name)]) return;
        const auto line = named.find(name);
        // The first record of a name wins; a duplicate in a later slot is not touched by the
        // batch.
        if (line == named.end() || found_[line->second]) return;
        const bool same =
            takes_passwords(job_) && clear_password(decode_user_record(bytes)) == lines_[line->second].password;
        found_[line->second] = Found{slot, shows, same};
      });
  // kLoggedOut is the value for success here as well, though a scan logs nobody out.
  if (scanned != LogOut::kLoggedOut) {
    fail(job_status(scanned, ""));
    return false;
  }
  return true;
}

std::vector<std::size_t> BatchRun::check() {
  std::unordered_map<std::string_view, std::size_t> first;
  std::vector<std::size_t> apply;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const BatchLine& line = lines_[i];
    const std::optional<Found>& found = found_[i];
    std::optional<std::string> refused;
    if (job_ == BatchJob::kAdd) refused = refused_user_name(line.name);
    if (!refused && takes_passwords(job_)) {
      if (Status password = check_new_password(line.password); !password.is_ok()) refused = password.message();
    }
    if (!refused && job_ == BatchJob::kDelete && (line.name == "super" || line.name == "guest")) {
      refused = cannot_delete_message(line.name);
    }
    if (!refused) {
      const auto [earlier, fresh] = first.emplace(line.name, i);
      if (!fresh) {
        refused = "User '" + shown_name(line.name) + "' is given on line " +
                  std::to_string(lines_[earlier->second].number) + " already";
      }
    }
    if (refused) {
      refuse(i, *std::move(refused));
      continue;
    }
    // Against the file: what the single job would refuse, and what is so already.
    switch (job_) {
      case BatchJob::kAdd:
        if (!found) {
          apply.push_back(i);
        } else if (found->same_password) {
          pass_over(i, user_exists_message(line.name) + " with this password");
        } else {
          refuse(i, user_exists_message(line.name));
        }
        break;
      case BatchJob::kSetPassword:
        if (!found) {
          refuse(i, no_user_named_message(line.name));
        } else if (found->same_password) {
          pass_over(i, "User '" + shown_name(line.name) + "' has this password");
        } else {
          apply.push_back(i);
        }
        break;
      case BatchJob::kDelete:
        if (found) {
          apply.push_back(i);
        } else {
          // A user who is gone already is what a deletion wants, so the line does not stop the
          // batch. For a password change or a log out the same missing name is a refusal.
          pass_over(i, no_user_named_message(line.name));
        }
        break;
      case BatchJob::kLogOut:
        if (!found) {
          refuse(i, no_user_named_message(line.name));
        } else if (!found->shows_log_in) {
          pass_over(i, not_logged_in_message(line.name));
        } else {
          apply.push_back(i);
        }
        break;
    }
  }
  if (job_ == BatchJob::kAdd) {
    // Room in the list: the free slots, then the end up to the most users.
    const std::size_t room = free_slots_.size() + (records_ < kMaxUsers ? kMaxUsers - records_ : 0);
    // With 2 free slots and 3 places left at the end, room is 5, and of 7 new users those at k = 5
    // and 6 are refused. They stay in `apply`, which does no harm because run stops at any
    // refusal.
    for (std::size_t k = room; k < apply.size(); ++k) refuse(apply[k], std::string(kUserListFull));
  }
  return apply;
}

// kAdd keeps the line order, since its users have no slot yet. For the other jobs check lets
// through only lines with a Found, so found_ can be dereferenced here and in the functions that
// follow.
void BatchRun::apply(UserFilePass& pass, std::vector<std::size_t> lines) {
  if (job_ == BatchJob::kAdd) {
    add(pass, lines);
    return;
  }
  // In slot order, as the file is laid out.
  std::stable_sort(lines.begin(), lines.end(),
                   [&](std::size_t a, std::size_t b) { return found_[a]->slot < found_[b]->slot; });
  if (job_ == BatchJob::kSetPassword) {
    set_passwords(pass, lines);
  } else {
    log_out_or_delete(pass, lines);
  }
}

void BatchRun::add(UserFilePass& pass, const std::vector<std::size_t>& lines) {
  Platform& platform = user_file_.platform();
  File& file = pass.file();
  // The first lines into the free slots, in slot order, as the ADD form's
  // save does; a slot taken meanwhile sends its user to the next room.
  std::size_t k = 0;
  // The kth line goes with the kth free slot, so when the loop ends k is the number of lines dealt
  // with and the rest start there.
  for (; k < lines.size() && k < free_slots_.size(); ++k) {
    const BatchLine& line = lines_[lines[k]];
    RecordWrite written = RecordWrite::kFailed;
    (void)attempts_([&] {
      written = write_new_user_record_under_lock(file, kUserFileScanLockSize, free_slots_[k],
                                                 new_user_record(line.name, line.password, false, platform.now()));
      // Only a refused lock is worth another try; any other outcome ends the tries and `written`
      // tells what happened. When the tries run out it still says kLockRefused.
      return written != RecordWrite::kLockRefused;
    });
    if (written != RecordWrite::kWritten) return fail(job_status(written, line.name), lines[k]);
    tell_user_trail(user_file_, kUserAdded, line.name);
    done(lines[k]);
  }
  // The rest at the end, under one lock on the tail and one flush.
  if (k == lines.size()) return;
  // `appending[i]` belongs to `lines[from + i]`, and the reports below count on that pairing.
  const std::size_t from = k;
  std::vector<UserRecord> appending;
  appending.reserve(lines.size() - from);
  for (; k < lines.size(); ++k) {
    const BatchLine& line = lines_[lines[k]];
    appending.push_back(new_user_record(line.name, line.password, false, platform.now()));
  }
  std::uint32_t first_slot = 0;
  std::size_t appended = 0;
  RecordWrite written = RecordWrite::kFailed;
  (void)attempts_([&] {
    written = append_user_records_under_lock(file, kUserFileScanLockSize, appending, records_, first_slot, appended);
    return written != RecordWrite::kLockRefused;
  });
  // Comes before the look at the outcome, so users who did go in are reported even if the call
  // failed part way.
  for (std::size_t i = 0; i < appended; ++i) {
    tell_user_trail(user_file_, kUserAdded, lines_[lines[from + i]].name);
    done(lines[from + i]);
  }
  if (written != RecordWrite::kWritten) {
    // With 5 lines and 2 free slots, from is 2; if 1 record went in, the failure is put on
    // lines[3]. Should all 3 be in when it fails, the index 5 is held to 4, the last line.
    const std::size_t at = lines[std::min(from + appended, lines.size() - 1)];
    fail(job_status(written, lines_[at].name), at);
  }
}

void BatchRun::set_passwords(UserFilePass& pass, const std::vector<std::size_t>& lines) {
  Platform& platform = user_file_.platform();
  for (const std::size_t i : lines) {
    const BatchLine& line = lines_[i];
    const std::int64_t now = platform.now();
    RecordWrite written = RecordWrite::kFailed;
    (void)attempts_([&] {
      written = update_user_record_under_lock(
          pass.file(), kUserFileScanLockSize, found_[i]->slot, line.name,
          [&](UserRecord& record) { set_user_password(record, line.name, line.password, false, now); });
      return written != RecordWrite::kLockRefused;
    });
    if (written != RecordWrite::kWritten) return fail(job_status(written, line.name), i);
    tell_user_trail(user_file_, kPasswordSet, line.name);
    done(i);
  }
}

void BatchRun::log_out_or_delete(UserFilePass& pass, const std::vector<std::size_t>& lines) {
  const bool deleting = job_ == BatchJob::kDelete;
  // What the reports need once the pass has ended: the item as change left it, and the outcome.
  struct Applied {
    std::size_t line;
    LogoutItem item;
    LogOut result;
  };
  std::vector<Applied> applied;
  // Kept back rather than reported at once, so that users changed before the failure still get
  // their trail entries and notes.
  std::optional<std::pair<Status, std::size_t>> failure;
  for (const std::size_t i : lines) {
    const BatchLine& line = lines_[i];
    LogoutItem item{.slot = found_[i]->slot, .name = line.name};
    const LogOut result =
        pass.change(item, deleting ? Change::kFreeSlot : Change::kClearLogIn, found_[i]->shows_log_in, attempts_);
    if (deleting) {
      const RecordWrite deleted = deletion_result(result);
      if (deleted == RecordWrite::kNotThatUser) {
        pass_over(i, no_user_named_message(line.name) + " now: deleted meanwhile");
        continue;
      }
      if (deleted != RecordWrite::kWritten) {
        failure.emplace(job_status(deleted, line.name), i);
        break;
      }
    } else if (result == LogOut::kNotLoggedIn || result == LogOut::kNotThatUser) {
      pass_over(i, not_logged_in_message(line.name) + " now: logged out meanwhile");
      continue;
    } else if (result != LogOut::kLoggedOut && result != LogOut::kCountNotSet) {
      // kCountNotSet does not come here: the log out itself stands, and it earns a warning below.
      failure.emplace(job_status(result, line.name), i);
      break;
    }
    applied.push_back({i, std::move(item), result});
  }
  // The log-in files and the trail once the user file is no longer locked,
  // as for a single log out.
  pass.end();
  for (Applied& a : applied) {
    pass.tell(a.item);
    if (!a.item.login_file_kept_because.empty()) {
      result_.warnings.push_back(login_file_kept_warning(a.item.login_file, a.item.login_file_kept_because));
    }
    if (a.result == LogOut::kCountNotSet) result_.warnings.emplace_back(kCountNotSetWarning);
    if (deleting) tell_user_trail(user_file_, kUserDeleted, lines_[a.line].name);
    done(a.line);
  }
  if (failure) fail(failure->first, failure->second);
}

}  // namespace

std::string_view batch_verb(BatchJob job) {
  switch (job) {
    case BatchJob::kAdd: return "added";
    case BatchJob::kSetPassword: return "set";
    case BatchJob::kDelete: return "deleted";
    case BatchJob::kLogOut: return "logged out";
  }
  return "changed";
}

ParsedBatch parse_batch(std::string_view text, BatchJob job, const TypedText& typed, const CodePage& code_page) {
  ParsedBatch batch;
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // Steps over the line end; after a last line without one this is size + 1, which ends the loop
    // just as well.
    at = end + 1;
    // Blank lines and comments count too, so the number is the line's place in the input as typed.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // is_blank comes first because front() needs a character. A '#' counts only in the first
    // column: " #x" is an ordinary line.
    if (is_blank(line) || line.front() == '#') continue;
    const auto refuse = [&](std::string why) { batch.refused.push_back({number, std::move(why)}); };
    if (line.size() > kMaxConsoleLine) {
      refuse("The line is longer than " + std::to_string(kMaxConsoleLine) + " characters");
      continue;
    }
    std::string_view name = line;
    std::string_view password;
    if (takes_passwords(job)) {
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        refuse("No ':' between the name and the password");
        continue;
      }
      name = line.substr(0, colon);
      // "ann:a:b" gives the name ann and the password a:b; "ann:" gives an empty password, which
      // check_new_password judges later.
      password = line.substr(colon + 1);
    }
    std::optional<std::string> name_bytes = typed.to_code_page(name, code_page);
    std::optional<std::string> password_bytes = typed.to_code_page(password, code_page);
    if (!name_bytes) {
      refuse(not_in_code_page_message(code_page, escape_text(name)));
    } else if (!password_bytes) {
      refuse(not_in_code_page_message(code_page, "(the password)"));  // never shown
    } else {
      batch.lines.push_back({number, *std::move(name_bytes), *std::move(password_bytes)});
    }
  }
  return batch;
}

BatchResult run_batch(UserFile& user_file, BatchJob job, const ParsedBatch& batch, File opened) {
  return BatchRun(user_file, job, batch).run(std::move(opened));
}

}  // namespace bk
