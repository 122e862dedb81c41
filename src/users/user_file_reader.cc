#include "users/user_file_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "runtime/text/coding.h"

namespace bk {

ReadResult read_user_records(File& file, std::vector<UserRecord>& records) {
  records.clear();
  const std::int64_t length = file.length();
  if (length < 0) return {0, file.error()};
  if (length < static_cast<std::int64_t>(kUserFileHeaderSize)) return {};
  if (!file.seek_to(static_cast<std::int64_t>(kUserFileHeaderSize))) return {0, file.error()};
  const auto count = static_cast<std::size_t>(user_record_count(length));
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(count * kUserRecordSize);
    records.reserve(count);
  } catch (const std::bad_alloc&) {
    return {0, ENOMEM};
  }
  const ReadResult read = file.read_fully(bytes);
  if (read.failed()) return read;
  // The file may have been cut meanwhile: only what was read counts.
  const std::size_t got = read.count / kUserRecordSize;
  for (std::size_t i = 0; i < got; ++i) records.push_back(decode_user_record(record_slot<kUserRecordSize>(bytes, i)));
  return {got, 0};
}

std::size_t records_per_piece(const File& file, Pieces pieces) {
  // Round trips count most on a drive, whatever the scan.
  if (file.on_anonymous_device()) return kRecordsPerPiece;
  return pieces == Pieces::kSmall ? kRecordsPerSmallPiece : kRecordsPerLocalPiece;
}

bool record_can_hold(std::string_view name) {
  return !name.empty() && name.size() <= kStoredNameLength && name.find('\0') == std::string_view::npos;
}

bool record_is_named(std::span<const std::uint8_t, kUserRecordSize> record, std::string_view name) {
  return RecordName(name).names(record);
}

// Keeps a view, not a copy: the characters of `name` must outlive this object.
RecordName::RecordName(std::string_view name) : name_(name), can_hold_(record_can_hold(name)) {
  std::array<std::uint8_t, 8> head_bytes{}, mask_bytes{};
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 8), head_bytes.begin());
  // For "guest" six bytes count, the five letters and the terminator, so a stored "guests" already
  // differs here. From seven characters on, all eight count.
  std::fill_n(mask_bytes.begin(), std::min<std::size_t>(name.size() + 1, 8), std::uint8_t{0xFF});
  // Name and record are both loaded by memcpy, so their bytes line up in the integer whatever the
  // machine's byte order.
  std::memcpy(&head_, head_bytes.data(), 8);
  std::memcpy(&mask_, mask_bytes.data(), 8);
}

bool RecordName::names(std::span<const std::uint8_t, kUserRecordSize> record) const {
  constexpr std::size_t kStoredName = kStoredNameLength;
  if (!can_hold_) return false;
  const std::uint8_t* stored = record.data() + user_record_layout::kNameOffset;
  std::uint64_t stored_head = 0;
  std::memcpy(&stored_head, stored, 8);
  if (((stored_head ^ head_) & mask_) != 0) return false;
  return std::memcmp(stored, name_.data(), name_.size()) == 0 &&
         (name_.size() == kStoredName || stored[name_.size()] == 0);
}

std::string stored_user_name(const UserRecord& record) { return record.name.substr(0, kStoredNameLength); }

namespace {

// The search from the file's position. The first read also fills
// `leading`, the bytes before the first record where the search starts at
// the file's start (the header): `leading_got` says how many came.
UserLookup search(File& file, std::string_view user, std::span<std::uint8_t> leading, std::size_t& leading_got) {
  // A small first piece: the user looked for most, super, and the first
  // users come early; then large ones.
  constexpr std::size_t kFirstRecords = 16;
  const std::size_t records_per_read = records_per_piece(file);
  const bool can_hold = record_can_hold(user);
  leading_got = 0;
  if (!can_hold && leading.empty()) return {};
  const RecordName named(user);
  // Read into before it is looked at: not cleared first.
  const std::size_t buffer_size = leading.size() + std::max(records_per_read, kFirstRecords) * kUserRecordSize;
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size);
  std::size_t records = kFirstRecords;
  std::size_t lead = leading.size();
  std::uint32_t first_slot = 0;
  // Where the size at the open is known, no read asks past it: the end is
  // met without a read that answers "end" (one round trip on a network drive).
  const std::int64_t end = file.opened_size();
  std::int64_t at = end >= 0 ? file.position() : -1;
  for (;;) {
    std::size_t wanted = lead + records * kUserRecordSize;
    if (at >= 0) {
      if (at >= end) return {};
      wanted = std::min<std::size_t>(wanted, static_cast<std::size_t>(end - at));
    }
    const std::span<std::uint8_t> piece(buffer.get(), wanted);
    const ReadResult read = file.read_fully(piece);
    if (at >= 0) at += static_cast<std::int64_t>(read.count);
    if (read.failed()) return {std::nullopt, read.error};
    if (lead > 0) {
      leading_got = std::min(read.count, lead);
      std::copy_n(piece.begin(), leading_got, leading.begin());
      if (read.count < lead || !can_hold) return {};
    }
    const std::span<std::uint8_t> records_read = piece.subspan(lead, read.count - lead);
    const std::size_t whole = records_read.size() / kUserRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      const auto bytes = record_slot<kUserRecordSize>(records_read, i);
      // The name first, before decoding the whole record.
      if (named.names(bytes)) {
        return {FoundUser{first_slot + static_cast<std::uint32_t>(i), decode_user_record(bytes)}};
      }
    }
    if (read.count < piece.size()) return {};
    first_slot += static_cast<std::uint32_t>(whole);
    records = records_per_read;
    lead = 0;
  }
}

}  // namespace

UserLookup find_user_record(File& file, std::string_view user) {
  std::size_t none = 0;
  return search(file, user, {}, none);
}

UserLookup read_header_and_find(File& file, std::string_view user, std::optional<UserFileHeader>& header) {
  UserHeaderBytes bytes{};
  std::size_t got = 0;
  UserLookup lookup = search(file, user, bytes, got);
  header.reset();
  if (got == bytes.size()) header = decode_user_header(bytes);
  return lookup;
}

ReadResult for_each_piece(File& file,
                          const std::function<void(std::uint32_t first_slot, std::span<const std::uint8_t>)>& each,
                          Pieces pieces) {
  if (!file.seek_to(static_cast<std::int64_t>(kUserFileHeaderSize))) return {0, file.error()};
  // Read into before it is looked at: not cleared first.
  const std::size_t records_per_read = records_per_piece(file, pieces);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(records_per_read * kUserRecordSize);
  const std::span<std::uint8_t> bytes(buffer.get(), records_per_read * kUserRecordSize);
  std::uint32_t slot = 0;
  for (;;) {
    const ReadResult read = file.read_fully(bytes);
    if (read.failed()) return {slot, read.error};
    const std::size_t whole = read.count / kUserRecordSize;
    if (whole > 0) each(slot, std::span<const std::uint8_t>(bytes.data(), whole * kUserRecordSize));
    slot += static_cast<std::uint32_t>(whole);
    if (read.count < bytes.size()) return {slot, 0};
  }
}

bool bytes_show_log_in(std::span<const std::uint8_t, kUserRecordSize> record) {
  namespace r = user_record_layout;
  // A free slot has a name that starts with NUL. It is not counted, even if its log-in time is not
  // zero.
  return record[r::kNameOffset] != 0 && get_u32(record, r::kLoginTimeOffset) != 0;
}

}  // namespace bk
