#include "users/user_file_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <span>

#include "runtime/coding.h"
#include "runtime/file.h"
#include "runtime/text_format.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

bool terminated(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  const auto field = bytes.subspan(offset, size);
  return std::find(field.begin(), field.end(), std::uint8_t{0}) != field.end();
}

std::string time_text(Platform& platform, std::uint32_t seconds) {
  const std::optional<CalendarTime> local = platform.local_time(seconds);
  return local ? iso_time(*local) : format_text("%u", seconds);
}

}  // namespace

UserFileCheck check_user_file(Platform& platform, const std::string& path) {
  UserFileCheck check;
  std::vector<std::string>& faults = check.faults;
  File file = File::open(platform, path, OpenMode::kRead, Links::kRefuse);
  if (!file.is_open()) {
    return {{errno == ELOOP ? "is a symbolic link: it is never used through one" : "cannot be opened"}};
  }
  const std::optional<FileInfo> info = file.info();
  const RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
  if (!lock.held()) {
    return {{lock.busy() ? std::string("locked by another workstation: not checked")
                         : "its locks do not work on this drive (" + std::string(std::strerror(last_lock_failure())) +
                               "): not checked"}};
  }
  const std::int64_t length = file.length();
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
  } catch (const std::bad_alloc&) {
    return {{"too large to be read"}};
  }
  if (length < 0 || !file.seek_to(0) || file.read_fully(bytes) != bytes.size()) return {{"cannot be read"}};

  if (bytes.size() < kUserFileHeaderSize) {
    return {{format_text("shorter than its %zu-byte header (%zu bytes)", kUserFileHeaderSize, bytes.size())}};
  }
  namespace h = user_header_layout;
  const struct {
    const char* what;
    std::size_t offset, size;
  } header_texts[] = {{"rto", h::kRtoOffset, h::kRtoSize},
                      {"tntdir", h::kTntdirOffset, h::kTntdirSize},
                      {"sno", h::kSnoOffset, h::kSnoSize}};
  for (const auto& text : header_texts) {
    if (!terminated(bytes, text.offset, text.size))
      faults.push_back(format_text("header: %s has no terminator", text.what));
  }
  const UserFileHeader& header =
      check.header.emplace(decode_user_header(std::span(bytes).first<kUserFileHeaderSize>()));

  const auto count = static_cast<std::size_t>(user_record_count(length));
  if (const std::size_t tail = (bytes.size() - kUserFileHeaderSize) % kUserRecordSize; tail != 0) {
    faults.push_back(format_text("%zu bytes of a partial record at its end (slot %zu)", tail, count));
  }
  const std::int64_t now = platform.now();
  std::unordered_map<std::string, std::size_t> first_slot;
  int logged_in = 0;
  namespace r = user_record_layout;
  const auto records = std::span<std::uint8_t>(bytes).subspan(kUserFileHeaderSize);
  for (std::size_t slot = 0; slot < count; ++slot) {
    const auto record_bytes = record_slot<kUserRecordSize>(records, slot);
    const UserRecord record = decode_user_record(record_bytes);
    const std::string name = stored_user_name(record);
    if (name.empty()) {
      // Nobody can log a free slot out: -repair clears it.
      if (record.login_time != 0) faults.push_back(format_text("record %zu: a free slot that shows a log-in", slot));
      continue;
    }
    // The words that name the record, made only for a fault.
    const auto who = [&] { return format_text("record %zu (%s): ", slot, escape_text(name).c_str()); };
    if (!terminated(record_bytes, r::kNameOffset, r::kNameSize)) faults.push_back(who() + "the name has no terminator");
    if (!terminated(record_bytes, r::kLoginFileOffset, r::kLoginFileSize)) {
      faults.push_back(who() + "the log-in file has no terminator");
    }
    if (const auto [it, added] = first_slot.emplace(name, slot); !added) {
      faults.push_back(who() + format_text("the same name as record %zu", it->second));
    }
    if (record.stamp > now) faults.push_back(who() + "stamped in the future, " + time_text(platform, record.stamp));
    if (record.login_time != 0) {
      ++logged_in;
      if (record.login_time > now) {
        faults.push_back(who() + "logged in in the future, " + time_text(platform, record.login_time));
      }
    }
  }
  if (header.logged_in_count != logged_in) {
    faults.push_back(format_text("header: counts %d users logged in, but %d records show a log-in",
                                 header.logged_in_count, logged_in));
  }
  // The password transform can be undone by whoever reads the file.
  if (info && (info->permissions & 0006) != 0) {
    faults.push_back(format_text("other accounts may read or write it (mode %04o): share it through a group, mode 0660",
                                 info->permissions));
  }
  return check;
}

}  // namespace bk
