#include "users/user_listing.h"

#include "runtime/text_format.h"
#include "users/login.h"
#include "runtime/coding.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

std::string_view kind_of(std::string_view name) {
  if (name == "super") return "super";
  if (name == "guest") return "guest";
  return "user";
}

}  // namespace

void append_user_listing_line(const UserRecord& record, const std::optional<CalendarTime>& login, std::string& out) {
  const std::string name = stored_user_name(record);
  append_escaped(name, out);
  out += '\t';
  out += kind_of(name);
  out += clear_password(record).empty() ? "\tnone\t" : "\tset\t";
  if (record.login_time == 0) {
    out += "-\t-";
  } else {
    if (login) {
      append_iso_time(*login, out);
    } else {
      out += "unknown";
    }
    out += '\t';
    if (record.login_file.empty()) {
      out += '-';
    } else {
      append_escaped(record.login_file, out);
    }
  }
  out += '\n';
}

Status list_users(UserFile& user_file, const std::function<void(std::string_view)>& out) {
  constexpr std::size_t kRecordsPerRead = 1024;
  Platform& platform = user_file.platform();
  File file = user_file.open(OpenMode::kRead);
  if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
  std::vector<std::uint8_t> bytes(kRecordsPerRead * kUserRecordSize);
  std::string text;
  std::int64_t offset = static_cast<std::int64_t>(kUserFileHeaderSize);
  for (;;) {
    std::size_t got = 0;
    {
      // The same lock as a log-in takes: no workstation is half way through
      // recording a log-in while this piece is read.
      const RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
      if (!lock.held()) {
        return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(last_lock_failure()));
      }
      got = file.read_fully_at(bytes, offset);
    }
    text.clear();
    for (std::size_t i = 0; i < got / kUserRecordSize; ++i) {
      const auto slot = record_slot<kUserRecordSize>(bytes, i);
      if (slot[user_record_layout::kNameOffset] == 0) continue;  // a free slot, without decoding it
      const UserRecord record = decode_user_record(slot);
      append_user_listing_line(
          record, record.login_time == 0 ? std::nullopt : platform.local_time(record.login_time), text);
    }
    if (!text.empty()) out(text);
    if (got < bytes.size()) return Status::ok();
    offset += static_cast<std::int64_t>(got);
  }
}

}  // namespace bk
