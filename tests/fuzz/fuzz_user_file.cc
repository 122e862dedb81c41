// The user file as it may be found on a shared drive: the header and record
// codecs, its check and its listing, the log-in scan, and the rewrite of the
// record found.
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "runtime/drive/file.h"
#include "users/login.h"
#include "users/user_file_check.h"
#include "users/user_file_reader.h"
#include "users/user_listing.h"
#include "users/user_record_writer.h"

namespace bk {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t who = input.byte();
  std::vector<std::uint8_t> bytes = input.rest();
  // Decoding keeps texts as they are written back: a second pass is a fixed point.
  if (bytes.size() >= kUserFileHeaderSize + kUserRecordSize) {
    const UserRecord r = decode_user_record(
        std::span<const std::uint8_t, kUserRecordSize>(bytes.data() + kUserFileHeaderSize, kUserRecordSize));
    const UserRecord again = decode_user_record(encode_user_record(r));
    fuzz::require(again.name == r.name && again.login_file == r.login_file && again.stamp == r.stamp &&
                  again.flags == r.flags && clear_password(again) == clear_password(r));
  }
  const std::string path = fuzz::directory().file("tarnwel3.ini");
  test::write_bytes(path, bytes);
  Platform& platform = system_platform();
  UserFile user_file(platform, path);
  (void)check_user_file(platform, path);
  // One line of five columns for each slot that is not free, whatever its bytes.
  std::string listing;
  fuzz::require(list_users(user_file, [&](std::string_view text) { listing += text; }).is_ok() ||
                bytes.size() < kUserFileHeaderSize);
  std::size_t users = 0;
  for (std::int64_t slot = 0; slot < user_record_count(static_cast<std::int64_t>(bytes.size())); ++slot) {
    UserRecordBytes b{};
    std::copy_n(bytes.begin() + user_record_offset(static_cast<std::uint32_t>(slot)), kUserRecordSize, b.begin());
    if (!stored_user_name(decode_user_record(b)).empty()) ++users;
  }
  fuzz::require(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')) == users);
  fuzz::require(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\t')) == 4 * users);
  // A name the file holds, or one it may not.
  std::string user = who % 3 == 0 ? "super" : who % 3 == 1 ? "" : "guest";
  const std::int64_t records = user_record_count(static_cast<std::int64_t>(bytes.size()));
  if (who >= 128 && records > 0) {
    const auto slot = static_cast<std::size_t>(who % records);
    const UserRecordBytes record_bytes = [&] {
      UserRecordBytes b{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(user_record_offset(static_cast<std::uint32_t>(slot))),
                  kUserRecordSize, b.begin());
      return b;
    }();
    user = decode_user_record(record_bytes).name;
  }
  // The person at the keyboard knows the password (the record is read by then).
  Login login;
  const Status status = login_user(
      user_file, user, [&](std::string_view) { return clear_password(login.record); }, login);
  if (!status.is_ok()) return 0;
  fuzz::require(!user.empty() && login.record.name == user);
  File file = File::open(platform, path, OpenMode::kReadWrite);
  const RecordWrite written = update_user_record(
      file, login.slot, user, [](UserRecord& record) { set_user_password(record, record.name, "new", true, 1234); });
  fuzz::require(written == RecordWrite::kWritten);
  // Only that slot changed, and it still holds the user, with the new password.
  const std::vector<std::uint8_t> after = test::read_bytes(path);
  fuzz::require(after.size() == bytes.size());
  const auto start = static_cast<std::size_t>(user_record_offset(login.slot));
  fuzz::require(std::equal(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin()));
  fuzz::require(std::equal(after.begin() + static_cast<std::ptrdiff_t>(start + kUserRecordSize), after.end(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(start + kUserRecordSize)));
  Login again;
  fuzz::require(login_user(
                    user_file, user, [](std::string_view) { return std::string("new"); }, again)
                    .is_ok());
  fuzz::require(again.slot == login.slot);
  return 0;
}

}  // namespace bk
