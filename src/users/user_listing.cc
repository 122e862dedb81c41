#include "users/user_listing.h"

#include <algorithm>
#include <array>
#include <memory>

#include "runtime/drive/local_times.h"
#include "runtime/text/coding.h"
#include "runtime/text/text_format.h"
#include "users/login.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

std::string_view kind_of(std::string_view name) {
  if (name == "super") return "super";
  if (name == "guest") return "guest";
  return "user";
}

}  // namespace

char* put_user_listing_line(std::span<const std::uint8_t, kUserRecordSize> record, LocalTimes& local_times, char* at) {
  namespace r = user_record_layout;
  auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  // The name as every writer keeps it: at most 27 characters. Written as
  // it is read; a name that needed escaping is none of the two kinds.
  const char* const name_start = at;
  at = put_escaped_field(
      std::string_view(reinterpret_cast<const char*>(record.data() + r::kNameOffset), kStoredNameLength), at);
  const std::string_view name(name_start, static_cast<std::size_t>(at - name_start));
  put("\t");
  put(kind_of(name));
  put(stored_password_is_empty(record) ? "\tnone\t" : "\tset\t");
  const std::uint32_t login_time = get_u32(record, r::kLoginTimeOffset);
  if (login_time == 0) {
    put("-\t-\n");
    return at;
  }
  if (char* const time_end = local_times.put_iso(login_time, at)) {
    at = time_end;
  } else {
    put("unknown");
  }
  put("\t");
  if (record[r::kLoginFileOffset] == 0) {
    put("-");
  } else {
    // As every reader keeps it: 127 bytes at most, the last one is the
    // terminator's place.
    at = put_escaped_field(
        std::string_view(reinterpret_cast<const char*>(record.data() + r::kLoginFileOffset), r::kLoginFileSize - 1),
        at);
  }
  put("\n");
  return at;
}

void append_user_json_line(std::span<const std::uint8_t, kUserRecordSize> record, LocalTimes& local_times,
                           const CodePage& code_page, std::string& out) {
  namespace r = user_record_layout;
  const auto field = [&](std::size_t offset, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(record.data() + offset), size);
  };
  const std::string_view name = field(r::kNameOffset, kStoredNameLength);
  append_json_key("name", true, out);
  append_json_text(name, code_page, out);
  append_json_key("kind", false, out);
  out += '"';
  out += kind_of(name.substr(0, name.find('\0')));
  out += '"';
  append_json_key("password", false, out);
  out += stored_password_is_empty(record) ? "\"none\"" : "\"set\"";
  const std::uint32_t login_time = get_u32(record, r::kLoginTimeOffset);
  append_json_key("login_time", false, out);
  std::array<char, kIsoTimeMaxSize> time{};
  char* const time_end = login_time == 0 ? nullptr : local_times.put_iso(login_time, time.data());
  if (time_end == nullptr) {
    out += "null";
  } else {
    out += '"';
    out.append(time.data(), static_cast<std::size_t>(time_end - time.data()));
    out += '"';
  }
  append_json_key("login_file", false, out);
  if (login_time == 0 || record[r::kLoginFileOffset] == 0) {
    out += "null";
  } else {
    append_json_text(field(r::kLoginFileOffset, r::kLoginFileSize - 1), code_page, out);
  }
  out += "}\n";
}

Status list_users(UserFile& user_file, const std::function<void(std::string_view)>& out, ListingForm form) {
  LocalTimes local_times(user_file.platform());
  File file = user_file.open(OpenMode::kRead);
  if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
  const std::size_t records_per_read = records_per_piece(file);
  // Read into before it is looked at: not cleared first.
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(records_per_read * kUserRecordSize);
  const std::span<std::uint8_t> bytes(buffer.get(), records_per_read * kUserRecordSize);
  // The text, written in place and handed on whenever the next line might
  // not fit: never grown, never cleared.
  constexpr std::size_t kTextSize = std::size_t{64} * 1024;
  const auto text = std::make_unique_for_overwrite<char[]>(kTextSize);
  char* end = text.get();
  std::string json;  // the JSON form's lines, handed on as the text's are
  const CodePage& code_page = installation_code_page();
  const auto hand_on = [&] {
    if (end != text.get()) out(std::string_view(text.get(), static_cast<std::size_t>(end - text.get())));
    end = text.get();
    if (!json.empty()) out(json);
    json.clear();
  };
  std::int64_t offset = static_cast<std::int64_t>(kUserFileHeaderSize);
  for (;;) {
    std::size_t got = 0;
    {
      // The same lock as a log-in takes: no workstation is half way through
      // recording a log-in while this piece is read.
      RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
      if (!lock.held()) {
        return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(lock.error()));
      }
      const ReadResult read = file.read_fully_at(bytes, offset);
      // A listing cut short must not end as if it were whole.
      if (read.failed()) {
        hand_on();
        return Status::error(read_failure_message(kUserFileWords, read.error));
      }
      got = read.count;
      // The last piece: the close ends the lock, one call fewer.
      if (got < bytes.size()) lock.end_with_close();
    }
    for (std::size_t i = 0; i < got / kUserRecordSize; ++i) {
      const auto record = record_slot<kUserRecordSize>(bytes, i);
      if (record[user_record_layout::kNameOffset] == 0) continue;  // a free slot
      if (form == ListingForm::kJson) {
        append_user_json_line(record, local_times, code_page, json);
        if (json.size() >= kTextSize) hand_on();
        continue;
      }
      if (text.get() + kTextSize - end < static_cast<std::ptrdiff_t>(kLongestUserListingLine)) hand_on();
      end = put_user_listing_line(record, local_times, end);
    }
    hand_on();
    if (got < bytes.size()) return Status::ok();
    offset += static_cast<std::int64_t>(got);
  }
}

}  // namespace bk
