#include "users/user_file_check.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/text/coding.h"
#include "runtime/text/text_format.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

bool terminated(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return std::memchr(bytes.subspan(offset, size).data(), 0, size) != nullptr;
}

// The first slot of each name seen: an open-addressed table over the
// names kept end to end in one string, one probe sequence per record and
// no allocation per name.
class FirstSlots {
 public:
  explicit FirstSlots(std::size_t count) : table_(std::bit_ceil(std::max<std::size_t>(2 * count, 16)), 0) {
    entries_.reserve(count);
  }
  static std::size_t hash_of(std::string_view name) { return std::hash<std::string_view>{}(name); }
  // Asks for the place where a name of `hash` is looked up first, ahead of
  // the lookup: the table is larger than a cache, and names come in no order.
  void prefetch(std::size_t hash) const { __builtin_prefetch(&table_[hash & (table_.size() - 1)]); }
  // The first slot named `name` (of `hash`), which is `slot` itself when it is new.
  std::size_t first_or_add(std::string_view name, std::size_t hash, std::size_t slot) {
    const std::size_t mask = table_.size() - 1;
    // Each place keeps the upper half of its name's hash beside the entry,
    // so that other names are passed over without reading their entries.
    const auto tag = static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint64_t place = table_[at];
      if (place == 0) {
        entries_.push_back({static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size()),
                            static_cast<std::uint32_t>(slot)});
        names_.append(name);
        table_[at] = (std::uint64_t{tag} << 32) | entries_.size();
        return slot;
      }
      if (static_cast<std::uint32_t>(place >> 32) != tag) continue;
      const Entry& known = entries_[static_cast<std::uint32_t>(place) - 1];
      if (std::string_view(names_).substr(known.name_at, known.name_size) == name) return known.slot;
    }
  }

 private:
  struct Entry {
    std::uint32_t name_at, name_size, slot;
  };
  std::vector<std::uint64_t> table_;  // the hash's upper half, then 1 + an index into entries_; 0 for none
  std::vector<Entry> entries_;
  std::string names_;
};

std::string time_text(Platform& platform, std::uint32_t seconds) {
  const std::optional<CalendarTime> local = platform.local_time(seconds);
  return local ? iso_time(*local) : format_text("%u", seconds);
}

// The checks of the records, a piece at a time: what each record shows,
// and what only all of them together tell (the same name twice, how many
// show a log-in).
class RecordChecks {
 public:
  // Throws std::bad_alloc where the table of names cannot be made.
  RecordChecks(Platform& platform, std::size_t count, std::vector<std::string>& faults)
      : platform_(platform), now_(platform.now()), first_slots_(count), faults_(faults) {}

  void check_piece(std::uint32_t first_slot, std::span<const std::uint8_t> records) {
    namespace r = user_record_layout;
    // A record's words are made only for a fault. The names' places in the
    // table are asked for some records ahead of their lookups.
    const std::size_t n = records.size() / kUserRecordSize;
    hashes_.resize(n);
    names_.resize(n);
    constexpr std::size_t kAhead = 16;  // lookups in flight: as many as the memory system keeps
    for (std::size_t k = 0; k < n; ++k) {
      // The name as writers keep it: its first 27 bytes at most.
      names_[k] = field_text(records, k * kUserRecordSize + r::kNameOffset, kStoredNameLength);
      hashes_[k] = FirstSlots::hash_of(names_[k]);
      if (k < kAhead) first_slots_.prefetch(hashes_[k]);
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (k + kAhead < n) first_slots_.prefetch(hashes_[k + kAhead]);
      check(first_slot + k, k, records.subspan(k * kUserRecordSize).first<kUserRecordSize>());
    }
  }
  std::size_t checked() const { return checked_; }
  int logged_in() const { return logged_in_; }

 private:
  // The record in `slot`, the `k`th of its piece.
  void check(std::size_t slot, std::size_t k, std::span<const std::uint8_t, kUserRecordSize> bytes) {
    namespace r = user_record_layout;
    ++checked_;
    const std::string_view name = names_[k];
    const std::uint32_t login_time = get_u32(bytes, r::kLoginTimeOffset);
    if (name.empty()) {
      // Nobody can log a free slot out: -repair clears it.
      if (login_time != 0) faults_.push_back(format_text("record %zu: a free slot that shows a log-in", slot));
      return;
    }
    const auto who = [&] { return format_text("record %zu (%s): ", slot, escape_text(name).c_str()); };
    // A name shorter than its field ends at a terminator inside it.
    if (name.size() == kStoredNameLength && bytes[r::kNameOffset + name.size()] != 0) {
      faults_.push_back(who() + "the name has no terminator");
    }
    if (!terminated(bytes, r::kLoginFileOffset, r::kLoginFileSize)) {
      faults_.push_back(who() + "the log-in file has no terminator");
    }
    if (const std::size_t first = first_slots_.first_or_add(name, hashes_[k], slot); first != slot) {
      faults_.push_back(who() + format_text("the same name as record %zu", first));
    }
    if (const std::uint32_t stamp = get_u32(bytes, r::kStampOffset); stamp > now_) {
      faults_.push_back(who() + "stamped in the future, " + time_text(platform_, stamp));
    }
    if (login_time != 0) {
      ++logged_in_;
      if (login_time > now_) faults_.push_back(who() + "logged in in the future, " + time_text(platform_, login_time));
    }
  }

  Platform& platform_;
  std::int64_t now_;
  FirstSlots first_slots_;
  std::vector<std::string>& faults_;
  std::vector<std::size_t> hashes_;
  std::vector<std::string_view> names_;
  std::size_t checked_ = 0;
  int logged_in_ = 0;
};

}  // namespace

UserFileCheck check_user_file(Platform& platform, const std::string& path, File opened) {
  UserFileCheck check;
  std::vector<std::string>& faults = check.faults;
  // A fault that means the file could not be checked at all.
  const auto not_checked = [](std::string fault) { return UserFileCheck{{std::move(fault)}, std::nullopt, false}; };
  File file = opened.is_open() ? std::move(opened) : File::open(platform, path, OpenMode::kRead, Links::kRefuse);
  if (!file.is_open()) {
    if (file.error() == ELOOP) return {{"is a symbolic link: it is never used through one"}};
    return not_checked("cannot be opened");
  }
  const FileInfo& info = *file.opened();
  check.info = info;
  const RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
  if (!lock.held()) {
    return not_checked(lock.busy() ? std::string("locked by another workstation: not checked")
                                   : "its locks do not work on this drive (" +
                                         std::string(std::strerror(lock.error())) + "): not checked");
  }
  const std::int64_t length = file.length();
  // Names are kept by 32-bit positions: far more than any user file holds.
  if (length > std::int64_t{1} << 32) return {{"too large to be read"}};
  UserHeaderBytes header_bytes{};
  const auto cannot_be_read = [&](int error) {
    return not_checked("cannot be read: " + std::string(std::strerror(error)));
  };
  if (length < 0 || !file.seek_to(0)) return cannot_be_read(file.error());
  const ReadResult header_read = file.read_fully(header_bytes);
  if (header_read.failed()) return cannot_be_read(header_read.error);
  const std::size_t header_size = header_read.count;
  if (header_size < kUserFileHeaderSize) {
    if (header_size != static_cast<std::size_t>(length)) return cannot_be_read(EIO);
    return {{format_text("shorter than its %zu-byte header (%zu bytes)", kUserFileHeaderSize, header_size)}};
  }
  namespace h = user_header_layout;
  const struct {
    const char* what;
    std::size_t offset, size;
  } header_texts[] = {{"rto", h::kRtoOffset, h::kRtoSize},
                      {"tntdir", h::kTntdirOffset, h::kTntdirSize},
                      {"sno", h::kSnoOffset, h::kSnoSize}};
  for (const auto& text : header_texts) {
    if (!terminated(header_bytes, text.offset, text.size))
      faults.push_back(format_text("header: %s has no terminator", text.what));
  }
  const UserFileHeader& header = check.header.emplace(decode_user_header(header_bytes));

  const auto count = static_cast<std::size_t>(user_record_count(length));
  if (const auto tail =
          static_cast<std::size_t>(length - static_cast<std::int64_t>(kUserFileHeaderSize)) % kUserRecordSize;
      tail != 0) {
    faults.push_back(format_text("%zu bytes of a partial record at its end (slot %zu)", tail, count));
  }
  std::optional<RecordChecks> records;
  try {
    records.emplace(platform, count, faults);
  } catch (const std::bad_alloc&) {
    return {{"too large to be read"}};
  }
  const ReadResult read = for_each_piece(file, [&](std::uint32_t first_slot, std::span<const std::uint8_t> piece) {
    records->check_piece(first_slot, piece);
  });
  if (read.failed()) return cannot_be_read(read.error);
  if (records->checked() != count) return cannot_be_read(EIO);
  // The count is one signed byte: 127 is right whenever 127 or more show one.
  if (const int logged_in = records->logged_in(); header.logged_in_count != std::min(logged_in, kMostCountedLogIns)) {
    faults.push_back(format_text("header: counts %d users logged in, but %d records show a log-in",
                                 header.logged_in_count, logged_in));
  }
  // The password transform can be undone by whoever reads the file.
  if ((info.permissions & 0006) != 0) {
    faults.push_back(format_text("other accounts may read or write it (mode %04o): share it through a group, mode 0660",
                                 info.permissions));
  }
  return check;
}

}  // namespace bk
