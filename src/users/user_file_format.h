// The user file: a 176-byte UserFileHeader followed by 208-byte UserRecords,
// shared in place by every workstation of an installation. Integers are
// little-endian, texts zero-terminated inside their fields, times 32-bit
// seconds since 1970.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/drive/installation_names.h"

namespace bk {

// What -creat gives a new user file, less the umask.
inline constexpr std::uint32_t kUserFilePermissions = 0660;

namespace user_header_layout {
inline constexpr std::size_t kRtoOffset = 0, kRtoSize = 28;
inline constexpr std::size_t kTntdirOffset = 28, kTntdirSize = 128;
inline constexpr std::size_t kSnoOffset = 156, kSnoSize = 16;
inline constexpr std::size_t kMuserOffset = 172;
inline constexpr std::size_t kLoggedInCountOffset = 173;
inline constexpr std::size_t kReservedOffset = 174, kReservedSize = 2;
inline constexpr std::size_t kSize = 176;
}  // namespace user_header_layout

namespace user_record_layout {
inline constexpr std::size_t kLoginTimeOffset = 0;
inline constexpr std::size_t kStampOffset = 4;
inline constexpr std::size_t kFlagsOffset = 8;
inline constexpr std::size_t kReserved10Offset = 10, kReserved10Size = 2;
inline constexpr std::size_t kFfWordOffset = 12;
inline constexpr std::size_t kReserved14Offset = 14, kReserved14Size = 2;
inline constexpr std::size_t kIndexOffset = 16;
inline constexpr std::size_t kReserved18Offset = 18, kReserved18Size = 4;
inline constexpr std::size_t kDotTextOffset = 22, kDotTextSize = 2;
inline constexpr std::size_t kNameOffset = 24, kNameSize = 28;
inline constexpr std::size_t kPasswordOffset = 52, kPasswordSize = 25;
inline constexpr std::size_t kReserved77Offset = 77, kReserved77Size = 3;
inline constexpr std::size_t kLoginFileOffset = 80, kLoginFileSize = 128;
inline constexpr std::size_t kSize = 208;
// Bytes of the password field that the transform covers; the last byte is
// stored as it is and ends a password of full length.
inline constexpr std::size_t kTransformedPasswordSize = 24;
}  // namespace user_record_layout

inline constexpr std::size_t kUserFileHeaderSize = user_header_layout::kSize;
inline constexpr std::size_t kUserRecordSize = user_record_layout::kSize;
// The records that a scan of the user file reads at once (under one lock
// where it takes one). On a network drive every call is a round trip, so
// a scan there reads about 1 MiB at a time; on a local disk a smaller
// piece stays in the processor's cache and is read faster.
inline constexpr std::size_t kRecordsPerPiece = (std::size_t{1} << 20) / kUserRecordSize;
inline constexpr std::size_t kRecordsPerLocalPiece = 1024;
// Where memory counts more than calls (an editor whose list stays): about
// 64 KiB.
inline constexpr std::size_t kRecordsPerSmallPiece = (std::size_t{64} << 10) / kUserRecordSize;

// The limits that the layout sets, named once.
// A password: at most 24 characters, the bytes that the transform covers.
inline constexpr std::size_t kMaxPasswordLength = user_record_layout::kTransformedPasswordSize;
// A name as every writer keeps it: its field less the terminator.
inline constexpr std::size_t kStoredNameLength = user_record_layout::kNameSize - 1;
// A name typed for a new user, in the menus or on the command line.
inline constexpr std::size_t kMaxNewNameLength = 24;
// The users the list holds: records are numbered in 16 signed bits.
inline constexpr std::size_t kMaxUsers = 32767;
// The header's count of users logged in is one signed byte.
inline constexpr int kMostCountedLogIns = 127;

// The byte range that the log-in scan read-locks and a forced log out
// write-locks: the header and the records that start below byte 10 000.
inline constexpr std::int64_t kUserFileScanLockOffset = 0;
inline constexpr std::int64_t kUserFileScanLockSize = 10000;

inline constexpr std::uint16_t kFlagFresh = 1;
inline constexpr std::uint16_t kFlagTwo = 2;

struct UserFileHeader {
  std::string rto;
  std::string tntdir;  // the installation's spec directory
  std::string sno;
  std::uint8_t muser = 0;
  std::int8_t logged_in_count = 0;
  std::array<std::uint8_t, user_header_layout::kReservedSize> reserved{};
};

struct UserRecord {
  std::uint32_t login_time = 0;  // 0: not logged in
  std::uint32_t stamp = 0;       // time of the last write; the password's key
  std::uint16_t flags = 0;
  std::array<std::uint8_t, user_record_layout::kReserved10Size> reserved_10{};
  std::uint16_t ff_word = 0;
  std::array<std::uint8_t, user_record_layout::kReserved14Size> reserved_14{};
  std::uint16_t index = 0;  // the record's own slot
  std::array<std::uint8_t, user_record_layout::kReserved18Size> reserved_18{};
  std::array<std::uint8_t, user_record_layout::kDotTextSize> dot_text{};
  std::string name;  // empty: a free slot
  // As stored: the first 24 bytes transformed with `stamp` as the key.
  std::array<std::uint8_t, user_record_layout::kPasswordSize> password{};
  std::array<std::uint8_t, user_record_layout::kReserved77Size> reserved_77{};
  std::string login_file;
};

using UserHeaderBytes = std::array<std::uint8_t, kUserFileHeaderSize>;
using UserRecordBytes = std::array<std::uint8_t, kUserRecordSize>;

UserHeaderBytes encode_user_header(const UserFileHeader& header);
UserFileHeader decode_user_header(std::span<const std::uint8_t, kUserFileHeaderSize> bytes);
UserRecordBytes encode_user_record(const UserRecord& record);
UserRecord decode_user_record(std::span<const std::uint8_t, kUserRecordSize> bytes);

// All zero but flags 1, ff_word 0x00FF and the text ".".
UserRecord fresh_user_record();

// Where slot `index` starts, and how many whole records a file of `length`
// bytes holds (a shorter tail is not a record).
constexpr std::int64_t user_record_offset(std::uint32_t index) {
  return static_cast<std::int64_t>(kUserFileHeaderSize) + static_cast<std::int64_t>(kUserRecordSize) * index;
}
constexpr std::int64_t user_record_count(std::int64_t file_length) {
  return file_length < static_cast<std::int64_t>(kUserFileHeaderSize)
             ? 0
             : (file_length - static_cast<std::int64_t>(kUserFileHeaderSize)) /
                   static_cast<std::int64_t>(kUserRecordSize);
}

// The clear password of a record, up to its terminator (at most 25 bytes of a
// damaged field).
std::string clear_password(const UserRecord& record);
// Whether the record's password is empty, from its bytes: only its first
// byte is revealed.
bool stored_password_is_empty(std::span<const std::uint8_t, kUserRecordSize> record);

// Stores `password` (at most 24 characters) transformed with the record's
// current stamp.
void store_password(UserRecord& record, std::string_view password);

}  // namespace bk
