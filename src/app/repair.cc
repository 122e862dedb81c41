#include "app/repair.h"

#include <cerrno>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/installation_check.h"
#include "app/leftovers.h"
#include "runtime/drive/change_trail.h"
#include "runtime/drive/file.h"
#include "runtime/drive/held_directory.h"
#include "runtime/drive/shared_save.h"
#include "runtime/text/paths.h"
#include "runtime/text/text_format.h"
#include "ui/program_texts.h"
#include "users/user_file_reader.h"
#include "users/user_record_writer.h"
#include "users/user_write_results.h"

namespace bk {
namespace {

// Says one mend, on the output and in the trail.
class Mends {
 public:
  Mends(Platform& platform, const std::function<void(std::string_view)>& out, ListingForm form)
      : platform_(platform), out_(out), form_(form) {}
  // `what` holds its names escaped already.
  void add(ChangeTrail trail, const std::string& file, const std::string& what) {
    out_(form_ == ListingForm::kJson ? fault_json_line(file, "mended", what)
                                     : escape_text(file) + ": mended: " + what + "\n");
    platform_.log_change(trail, "repair: " + trail_path(platform_, file) + ": mended: " + what);
  }

 private:
  Platform& platform_;
  const std::function<void(std::string_view)>& out_;
  ListingForm form_;
};

Status mend_user_file(UserFile& user_file, Mends& mends, std::string& spec_directory) {
  File file = user_file.open(OpenMode::kReadWrite);
  if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
  const RangeLock lock(file, LockKind::kWrite, kUserFileScanLockOffset, kUserFileScanLockSize);
  if (!lock.held()) {
    return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(lock.error()));
  }
  // Nothing is mended from a file that was read in part.
  const auto read_failed = [](int error) { return Status::error(read_failure_message(kUserFileWords, error)); };
  UserHeaderBytes header_bytes{};
  const ReadResult header_read = file.read_fully_at(header_bytes, 0);
  if (header_read.failed()) return read_failed(header_read.error);
  if (header_read.count != header_bytes.size()) return Status::error(std::string(kErrorOpeningUserFile));
  spec_directory = decode_user_header(header_bytes).tntdir;
  std::vector<UserRecord> records;
  if (const ReadResult read = read_user_records(file, records); read.failed()) {
    return read.error == ENOMEM ? Status::error(std::string(kErrorOpeningUserFile)) : read_failed(read.error);
  }
  const std::string& label = user_file.path();
  for (std::size_t slot = 0; slot < records.size(); ++slot) {
    const UserRecord& record = records[slot];
    if (!record.name.empty() || (record.login_time == 0 && record.login_file.empty())) continue;
    // Nobody can log a free slot out: its log-in is cleared.
    const auto at = static_cast<std::uint32_t>(slot);
    const RecordWrite cleared = clear_free_slot_log_in_under_lock(file, kUserFileScanLockSize, at);
    if (cleared == RecordWrite::kNotThatUser) continue;  // a user took the slot meanwhile
    if (Status status = job_status(cleared, ""); !status.is_ok()) return status;
    mends.add(ChangeTrail::kUsers, label, format_text("record %zu, a free slot, showed a log-in: cleared", slot));
  }
  // Counted from the records as read under the lock, so that nothing is
  // read again after a write: the free slots just cleared never counted.
  const auto logged_in = static_cast<int>(std::count_if(
      records.begin(), records.end(), [](const UserRecord& r) { return !r.name.empty() && r.login_time != 0; }));
  // The count is one signed byte.
  const int stored = header_bytes[user_header_layout::kLoggedInCountOffset];
  const int was = stored > kMostCountedLogIns ? stored - 256 : stored;
  const int now = std::min(logged_in, kMostCountedLogIns);  // what the count's one signed byte holds
  switch (write_logged_in_count(file, header_bytes, logged_in)) {
    case CountWrite::kWritten: break;
    case CountWrite::kFailed: return Status::error(std::string(kErrorWritingUserFile));
    case CountWrite::kUnknown: return Status::error(std::string(kCountUnknownMessage));
  }
  if (was != now) {
    mends.add(ChangeTrail::kUsers, label,
              logged_in > now ? format_text("the header counted %d users logged in, now %d, as many as its byte holds "
                                            "(%d records show a log-in)",
                                            was, now, logged_in)
                              : format_text("the header counted %d users logged in, now %d, the records that show "
                                            "a log-in",
                                            was, now));
  }
  return Status::ok();
}

// Scratch files whose save cannot be running: their file's save lock is
// free, and every save holds it while its scratch files exist. Any
// workstation may rewrite the header's tntdir, so what it names is only
// looked in: the directory is opened once and every name is found,
// locked and removed through that descriptor (a name swapped for a link
// meanwhile leads nowhere else), no link is followed, and nothing is
// created: a lock file that is missing means that no save is running.
void mend_leftovers(Platform& platform, const std::string& spec_directory, Mends& mends) {
  // Walked as the editors walk it: no link that another account could
  // change is followed.
  const HeldDirectory directory = HeldDirectory::open(platform, spec_directory);
  if (!directory.is_open()) return;
  for (const Leftover& leftover : find_leftovers(platform.list_entries_at(directory.fd(), kEveryName))) {
    if (leftover.target.empty()) continue;  // an earlier version's save may be using it
    File lock = File::open_at(platform, directory.fd(), save_lock_name(leftover.target), OpenMode::kReadWrite);
    if (!lock.is_open() && lock.error() != ENOENT) continue;
    std::optional<RangeLock> held;
    if (lock.is_open()) {
      held.emplace(lock, LockKind::kWrite, 0, 1);
      if (!held->held()) continue;  // a save of it is running
    }
    if (platform.remove_at(directory.fd(), leftover.name) == 0) {
      mends.add(ChangeTrail::kDataFiles, join_path(spec_directory, leftover.name),
                "removed, left by a save of " + escape_text(leftover.target) + " that did not finish");
    }
  }
}

}  // namespace

Status repair_installation(UserFile& user_file, const std::function<void(std::string_view)>& out,
                           InstallationCheck& left, ListingForm form) {
  Platform& platform = user_file.platform();
  Mends mends(platform, out, form);
  std::string spec_directory;
  if (Status mended = mend_user_file(user_file, mends, spec_directory); !mended.is_ok()) return mended;
  if (platform.is_directory(spec_directory)) mend_leftovers(platform, spec_directory, mends);
  left = check_installation(platform, user_file.path(), out, form, "left");
  return Status::ok();
}

}  // namespace bk
