#include "users/user_file_format.h"

#include <algorithm>

#include "runtime/text/coding.h"
#include "runtime/text/password_transform.h"

namespace bk {

namespace h = user_header_layout;
namespace r = user_record_layout;

namespace {

// N comes from the array's type, not from an argument, and nothing checks the range here: offset +
// N must fit in `out`.
template <std::size_t N>
void put_bytes(std::span<std::uint8_t> out, std::size_t offset, const std::array<std::uint8_t, N>& bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <std::size_t N>
void get_bytes(std::span<const std::uint8_t> in, std::size_t offset, std::array<std::uint8_t, N>& bytes) {
  std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(offset), N, bytes.begin());
}

}  // namespace

UserHeaderBytes encode_user_header(const UserFileHeader& header) {
  // Starts from zeros, so a byte that no field covers goes out as 0.
  UserHeaderBytes bytes{};
  put_text(bytes, h::kRtoOffset, h::kRtoSize, header.rto);
  put_text(bytes, h::kTntdirOffset, h::kTntdirSize, header.tntdir);
  put_text(bytes, h::kSnoOffset, h::kSnoSize, header.sno);
  put_u8(bytes, h::kMuserOffset, header.muser);
  // The sign survives the trip through an unsigned byte: -1 is written as 0xFF and decoded as -1
  // again.
  put_u8(bytes, h::kLoggedInCountOffset, static_cast<std::uint8_t>(header.logged_in_count));
  put_bytes(bytes, h::kReservedOffset, header.reserved);
  return bytes;
}

UserFileHeader decode_user_header(std::span<const std::uint8_t, kUserFileHeaderSize> bytes) {
  UserFileHeader header;
  header.rto = get_text(bytes, h::kRtoOffset, h::kRtoSize);
  header.tntdir = get_text(bytes, h::kTntdirOffset, h::kTntdirSize);
  header.sno = get_text(bytes, h::kSnoOffset, h::kSnoSize);
  header.muser = get_u8(bytes, h::kMuserOffset);
  header.logged_in_count = static_cast<std::int8_t>(get_u8(bytes, h::kLoggedInCountOffset));
  get_bytes(bytes, h::kReservedOffset, header.reserved);
  return header;
}

UserRecordBytes encode_user_record(const UserRecord& record) {
  UserRecordBytes bytes{};
  put_u32(bytes, r::kLoginTimeOffset, record.login_time);
  put_u32(bytes, r::kStampOffset, record.stamp);
  put_u16(bytes, r::kFlagsOffset, record.flags);
  put_bytes(bytes, r::kReserved10Offset, record.reserved_10);
  put_u16(bytes, r::kFfWordOffset, record.ff_word);
  put_bytes(bytes, r::kReserved14Offset, record.reserved_14);
  put_u16(bytes, r::kIndexOffset, record.index);
  put_bytes(bytes, r::kReserved18Offset, record.reserved_18);
  put_bytes(bytes, r::kDotTextOffset, record.dot_text);
  put_text(bytes, r::kNameOffset, r::kNameSize, record.name);
  // Copied as stored, with no transform here: it must have been made with the stamp written above.
  put_bytes(bytes, r::kPasswordOffset, record.password);
  put_bytes(bytes, r::kReserved77Offset, record.reserved_77);
  put_text(bytes, r::kLoginFileOffset, r::kLoginFileSize, record.login_file);
  return bytes;
}

UserRecord decode_user_record(std::span<const std::uint8_t, kUserRecordSize> bytes) {
  UserRecord record;
  record.login_time = get_u32(bytes, r::kLoginTimeOffset);
  record.stamp = get_u32(bytes, r::kStampOffset);
  record.flags = get_u16(bytes, r::kFlagsOffset);
  get_bytes(bytes, r::kReserved10Offset, record.reserved_10);
  record.ff_word = get_u16(bytes, r::kFfWordOffset);
  get_bytes(bytes, r::kReserved14Offset, record.reserved_14);
  record.index = get_u16(bytes, r::kIndexOffset);
  get_bytes(bytes, r::kReserved18Offset, record.reserved_18);
  get_bytes(bytes, r::kDotTextOffset, record.dot_text);
  // Texts as they would be written back: a field filled to its end without
  // a terminator keeps one character fewer, so a record read and written
  // again is still the same user.
  record.name = get_text(bytes, r::kNameOffset, r::kNameSize).substr(0, kStoredNameLength);
  get_bytes(bytes, r::kPasswordOffset, record.password);
  get_bytes(bytes, r::kReserved77Offset, record.reserved_77);
  record.login_file = get_text(bytes, r::kLoginFileOffset, r::kLoginFileSize).substr(0, r::kLoginFileSize - 1);
  return record;
}

UserRecord fresh_user_record() {
  UserRecord record;
  record.flags = kFlagFresh;
  record.ff_word = 0x00FF;
  record.dot_text = {'.', 0};
  return record;
}

// Works on a copy, so the record keeps its transformed bytes. The same transform both hides and
// reveals. The last byte is outside it and is read as it stands.
std::string clear_password(const UserRecord& record) {
  auto field = record.password;
  transform_password(std::span(field).first(r::kTransformedPasswordSize), record.stamp);
  return get_text(field, 0, field.size());
}

// An empty password has its terminator in its first byte, so the stored byte then equals the first
// stream byte. With a stream byte of 0x5A, a stored 0x5A gives 0 and means empty, while 0x3B gives
// 0x61, an "a".
bool stored_password_is_empty(std::span<const std::uint8_t, kUserRecordSize> record) {
  return (record[r::kPasswordOffset] ^ stream_byte(next_stream_state(get_u32(record, r::kStampOffset)))) == 0;
}

void store_password(UserRecord& record, std::string_view password) {
  auto& field = record.password;
  // Clears what a longer earlier password left and supplies the terminator: 24 characters fill
  // bytes 0 to 23 and byte 24 stays 0. Characters past the 24th are dropped without an error.
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  std::copy_n(password.begin(), std::min(password.size(), kMaxPasswordLength), field.begin());
  // Covers all 24 bytes, the zero padding of a short password included, so it must follow the
  // copy.
  transform_password(std::span(field).first(r::kTransformedPasswordSize), record.stamp);
}

}  // namespace bk
