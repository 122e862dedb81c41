// Reading the records of the user file: all at once for the jobs that
// rewrite many of them (-useradd, -repair), in pieces for the lists and
// the checks, and the search for one user by name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/drive/file.h"
#include "users/user_file_format.h"

namespace bk {

// Fills `records` with the whole records of `file`, in slot order (a tail
// shorter than a record is left out; a file shorter than its header has
// none). Failed with the system's error when the file cannot be read to
// its end, ENOMEM when the records do not fit in memory: never a part
// taken for the whole.
[[nodiscard]] ReadResult read_user_records(File& file, std::vector<UserRecord>& records);

// The records a scan of `file` reads at once: kRecordsPerPiece where it
// lies on a network drive (or any file system without a block device of
// its own, as they all are), else kRecordsPerLocalPiece, or
// kRecordsPerSmallPiece for a scan whose memory counts more.
enum class Pieces { kLarge, kSmall };
std::size_t records_per_piece(const File& file, Pieces pieces = Pieces::kLarge);

// Whether a record can hold `name`: 1 to 27 characters, no NUL. Any other
// names nobody.
bool record_can_hold(std::string_view name);

// Whether the record's name is `name` exactly, as every writer keeps it:
// at most 27 characters, its terminator after them where it is shorter.
bool record_is_named(std::span<const std::uint8_t, kUserRecordSize> record, std::string_view name);

// The same for a scan that looks for one name in record after record: the
// name is checked once, and a record whose first eight bytes differ (most
// do) is passed over without a compare of the whole name.
class RecordName {
 public:
  explicit RecordName(std::string_view name);
  bool names(std::span<const std::uint8_t, kUserRecordSize> record) const;

 private:
  std::string_view name_;
  bool can_hold_;
  // The first eight bytes of the name as stored, with its terminator when
  // it is short, and the bytes of them that count (a writer may leave
  // anything after the terminator).
  std::uint64_t head_ = 0, mask_ = 0;
};

// The name as every writer keeps it: at most 27 characters.
std::string stored_user_name(const UserRecord& record);

struct FoundUser {
  std::uint32_t slot = 0;
  UserRecord record;
};

// What a search by name found: the user, nobody, or a read that failed
// (then nobody is known to be absent).
struct UserLookup {
  std::optional<FoundUser> found;
  int read_error = 0;
  bool failed() const { return read_error != 0; }
};

// The first record named `user` (exactly, as the writer keeps it: at most
// 27 characters), read from the file's position on, which must be the
// first record, in large pieces: a file of thousands of users is read in a
// few transfers and never held whole. An empty name names nobody, not a
// free slot.
UserLookup find_user_record(File& file, std::string_view user);
// The same from the file's start, its header read with the first records
// in one transfer (a round trip fewer on a network drive): `header` is
// nothing where the file is shorter than one, and then nobody is found.
UserLookup read_header_and_find(File& file, std::string_view user, std::optional<UserFileHeader>& header);

// Calls `each` with the slot number of the first record and the bytes of
// the whole records of every piece (records_per_piece), read from the first:
// memory does not grow with the file. Failed with the system's error when
// the file cannot be read to its end: `each` has then seen only a part.
[[nodiscard]] ReadResult for_each_piece(
    File& file, const std::function<void(std::uint32_t first_slot, std::span<const std::uint8_t>)>& each,
    Pieces pieces = Pieces::kLarge);

// The same, record by record: `each(slot, bytes)`, called directly, so a
// scan of thousands of records makes one indirect call a piece, not one a
// record.
template <class Each>
[[nodiscard]] ReadResult for_each_record(File& file, Each each, Pieces pieces = Pieces::kLarge) {
  return for_each_piece(
      file,
      [&](std::uint32_t first_slot, std::span<const std::uint8_t> records) {
        for (std::size_t i = 0; i < records.size() / kUserRecordSize; ++i) {
          each(first_slot + static_cast<std::uint32_t>(i),
               records.subspan(i * kUserRecordSize).template first<kUserRecordSize>());
        }
      },
      pieces);
}

// Whether a user's record (not a free slot) shows a log-in, which is what
// the header's count of users logged in counts: read from the two fields
// that tell, without decoding the rest.
bool bytes_show_log_in(std::span<const std::uint8_t, kUserRecordSize> record);

}  // namespace bk
