#include "users/login.h"

#include <algorithm>
#include <vector>

#include "runtime/coding.h"
#include "runtime/file.h"
#include "runtime/paths.h"

namespace bk {
namespace {

// Records are scanned through one large buffer: a file of thousands of
// users is read in a few transfers, not one per record.
constexpr std::size_t kScanRecordsPerRead = 1024;

bool scan_for_user(File& file, std::string_view user, Login& login) {
  UserHeaderBytes header_bytes{};
  if (file.read_fully(header_bytes) != header_bytes.size()) return false;
  login.header = decode_user_header(header_bytes);

  std::vector<std::uint8_t> buffer(kScanRecordsPerRead * kUserRecordSize);
  std::uint32_t first_slot = 0;
  for (;;) {
    const std::size_t got = file.read_fully(buffer);
    const std::size_t whole = got / kUserRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      const auto bytes = record_slot<kUserRecordSize>(buffer, i);
      // Compare the name before decoding the whole record.
      const auto name = std::span(bytes).subspan(user_record_layout::kNameOffset, user_record_layout::kNameSize);
      // As the writer keeps it: at most 27 characters. An empty name names
      // nobody, not a free slot.
      const auto end = std::find(name.begin(), name.end() - 1, std::uint8_t{0});
      if (!user.empty() && std::equal(name.begin(), end, user.begin(), user.end())) {
        login.record = decode_user_record(bytes);
        login.slot = first_slot + static_cast<std::uint32_t>(i);
        return true;
      }
    }
    if (got < buffer.size()) return false;
    first_slot += static_cast<std::uint32_t>(whole);
  }
}

}  // namespace

Status login_user(UserFile& user_file, std::string_view user, const PasswordPrompt& prompt, Login& login) {
  bool found = false;
  {
    File file = user_file.open(OpenMode::kRead);
    if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
    RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
    if (!lock.held()) {
      return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(last_lock_failure()));
    }
    found = scan_for_user(file, user, login);
  }  // unlocked and closed before anyone is asked for a password
  if (!found || !check_password(login.record, prompt)) {
    return Status::error(std::string(kInvalidPassword));
  }
  login.help_file_path = join_path(login.header.tntdir, kHelpFileName);
  return Status::ok();
}

bool check_password(const UserRecord& record, const PasswordPrompt& prompt) {
  const std::string stored = clear_password(record);
  if (stored.empty()) return true;
  return prompt(kPasswordPrompt) == stored;
}

}  // namespace bk
