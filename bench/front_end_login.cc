// Records a log-in in a user file as the front end does when a user logs in
// at a workstation, for demonstrations and tests of LOG OUTS:
//   front_end_login USER_FILE NAME LOGIN_FILE
#include <cstdio>
#include <ctime>

#include "runtime/drive/file.h"
#include "users/user_file_format.h"
#include "users/user_record_writer.h"

// The slots are searched in order and the first record whose name equals NAME exactly is updated,
// then the header's count. Status 2 means wrong arguments; 1 means no such user or a step that
// failed.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: front_end_login USER_FILE NAME LOGIN_FILE\n");
    return 2;
  }
  bk::Platform& platform = bk::system_platform();
  bk::File file = bk::File::open(platform, argv[1], bk::OpenMode::kReadWrite);
  if (!file.is_open()) return 1;
  // Held until main returns, so the record count, the search and both writes fall under one lock.
  // Declared after the file, it is destroyed before it.
  bk::RangeLock lock(file, bk::LockKind::kWrite, bk::kUserFileScanLockOffset, bk::kUserFileScanLockSize);
  if (!lock.held()) return 1;
  const std::int64_t count = bk::user_record_count(file.length());
  bk::UserRecordBytes bytes{};
  for (std::int64_t slot = 0; slot < count; ++slot) {
    // A slot that cannot be read whole is passed over like one with another name.
    if (!file.seek_to(bk::user_record_offset(static_cast<std::uint32_t>(slot))) ||
        !file.read_fully(bytes).whole(bytes.size()) || bk::decode_user_record(bytes).name != argv[2]) {
      continue;
    }
    const auto now = static_cast<std::uint32_t>(platform.now());
    const bk::RecordWrite written = bk::update_user_record_under_lock(
        file, bk::kUserFileScanLockSize, static_cast<std::uint32_t>(slot), argv[2], [&](bk::UserRecord& record) {
          record.login_time = now;
          record.login_file = argv[3];
        });
    // The count is raised only once the record is written, so a failed update leaves it as it was.
    if (written != bk::RecordWrite::kWritten) return 1;
    std::array<std::uint8_t, 1> logged_in{};
    const std::int64_t at = bk::user_header_layout::kLoggedInCountOffset;
    if (!file.seek_to(at) || !file.read_fully(logged_in).whole(1)) return 1;
    logged_in[0] = static_cast<std::uint8_t>(logged_in[0] + 1);
    // The read moved the position past the byte, hence the second seek.
    return file.seek_to(at) && file.write_fully(logged_in) == 1 ? 0 : 1;
  }
  std::fprintf(stderr, "no user %s\n", argv[2]);
  return 1;
}
