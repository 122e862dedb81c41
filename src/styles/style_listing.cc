#include "styles/style_listing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include "runtime/text/coding.h"
#include "runtime/text/json_text.h"
#include "runtime/text/text_format.h"
#include "styles/styles_visit.h"
#include "ui/error_help.h"
#include "ui/program_texts.h"

namespace bk {
namespace {

constexpr std::size_t kChunkRecords = 1024;

// The longest line: a name's bytes may each take four.
constexpr std::size_t kLongestLine = 64 + 4 * kMaxStyleNameLength;

// Each category as "%-11s   " prints it: one copy of a fixed size a line.
constexpr std::size_t kCategoryColumns = 14;
constexpr auto kCategoryPrefixes = [] {
  std::array<std::array<char, kCategoryColumns>, kStyleCategories.size()> prefixes{};
  for (std::size_t i = 0; i < kStyleCategories.size(); ++i) {
    prefixes[i].fill(' ');
    std::copy(kStyleCategories[i].begin(), kStyleCategories[i].end(), prefixes[i].begin());
  }
  return prefixes;
}();
static_assert(std::all_of(kStyleCategories.begin(), kStyleCategories.end(),
                          [](std::string_view name) { return name.size() <= 11; }));

// One line, as "%-11s   %4u   %s  %s\n" would print it, formatted by hand
// at `at`, which has room for the longest line; returns its end.
char* put_line(char* at, std::uint16_t category, std::uint16_t type, bool autostyle, std::string_view name) {
  if (category < kStyleCategories.size()) {
    at = std::copy_n(kCategoryPrefixes[category].data(), kCategoryColumns, at);
  } else {
    // The file's four category bits can hold numbers that have no name.
    char* const start = at;
    at = std::to_chars(at, at + 8, category).ptr;
    while (at < start + 11) *at++ = ' ';
    at = std::copy_n("   ", 3, at);
  }
  std::array<char, 8> digits{};
  char* digits_end = std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<unsigned>(type)).ptr;
  for (auto width = digits_end - digits.data(); width < 4; ++width) *at++ = ' ';
  at = std::copy(digits.data(), digits_end, at);
  at = std::copy_n(autostyle ? "   **  " : "       ", 7, at);
  // A name that a workstation wrote may hold bytes that act on a terminal.
  at = put_controls_escaped(name.substr(0, kMaxStyleNameLength), at);
  *at++ = '\n';
  return at;
}

void append_line(std::string& text, std::uint16_t category, std::uint16_t type, bool autostyle, std::string_view name) {
  std::array<char, kLongestLine> line;
  const char* end = put_line(line.data(), category, type, autostyle, name);
  text.append(line.data(), static_cast<std::size_t>(end - line.data()));
}

// The same style as one JSON object:
//   {"category":"DATE","type":12,"autostyle":true,"name":"..."}
// a category that has no name is its number, as a string.
void append_json_line(std::string& text, std::uint16_t category, std::uint16_t type, bool autostyle,
                      std::string_view name) {
  append_json_key("category", true, text);
  text += '"';
  // Only categories 0 to 6 have names; 9, for example, is written as "9".
  text += category < kStyleCategories.size() ? std::string(kStyleCategories[category]) : std::to_string(category);
  text += '"';
  append_json_key("type", false, text);
  text += std::to_string(type);
  append_json_key("autostyle", false, text);
  text += autostyle ? "true" : "false";
  append_json_key("name", false, text);
  append_json_text(name, installation_code_page(), text);
  text += "}\n";
}

}  // namespace

// Entries marked deleted are listed too, since the mark is not looked at.
std::string list_styles(const std::vector<StyleEntry>& entries) {
  std::string listing;
  for (const StyleEntry& e : entries) {
    append_line(listing, e.category, e.type, (e.style_flags & kAutostyleFlag) != 0, e.name);
  }
  return listing;
}

Status list_styles_file(Platform& platform, std::string_view spec_directory, const ErrorReporter& report,
                        const std::function<void(std::string_view)>& out, ListingForm form,
                        const std::optional<FileInfo>& user_file) {
  const auto read_failure = [](int error) { return Status::error(read_failure_message(kStylesFileWords, error)); };
  const auto damaged = [] { return Status::error(std::string(kStylesFileDamaged)); };
  // The opening's own errors that end a listing are its status; the Part's
  // (the missing file, made empty) are reported as the visit reports them.
  std::optional<Status> failed;
  int read_error = 0;
  const ErrorReporter relay = [&](int error) {
    if (error == kErrorReadFile) {
      failed = read_failure(read_error);
    } else if (error == kErrorDamagedFile) {
      failed = damaged();
    } else {
      report(error);
    }
  };
  std::optional<StylesSource> source = open_styles_source(platform, spec_directory, relay, user_file, &read_error);
  if (!source) return failed.value_or(Status::ok());
  File& file = source->file;
  const StylesFileHeader& header = source->header;
  // Checked before anything is printed: a damaged file lists nothing.
  const std::int64_t length = file.length_at_open();
  const std::int64_t end = static_cast<std::int64_t>(header.records_offset) +
                           static_cast<std::int64_t>(header.style_count) * static_cast<std::int64_t>(kStyleRecordSize);
  // A length the drive could not tell is no damage in the file.
  if (length < 0) return read_failure(file.error());
  if (end > length || !file.seek_to(header.records_offset)) return damaged();
  namespace r = style_record_layout;
  const std::size_t per_read = file.records_per_read(kStyleRecordSize, kChunkRecords);
  std::vector<std::uint8_t> chunk(std::min<std::size_t>(header.style_count, per_read) * kStyleRecordSize);
  // The lines are written in place and handed on whenever the next one
  // might not fit, and at the end of each piece: never grown, never
  // cleared. The JSON form's lines are handed on with each piece.
  constexpr std::size_t kTextSize = std::size_t{64} * 1024;
  const auto text = std::make_unique_for_overwrite<char[]>(kTextSize);
  char* at = text.get();
  std::string json;
  const auto hand_on = [&] {
    if (at != text.get()) out(std::string_view(text.get(), static_cast<std::size_t>(at - text.get())));
    at = text.get();
    if (!json.empty()) out(json);
    json.clear();
  };
  for (std::size_t left = header.style_count; left > 0;) {
    const std::size_t n = std::min(left, per_read);
    const std::span<std::uint8_t> records(chunk.data(), n * kStyleRecordSize);
    // A listing cut short is never one that ends as if whole.
    if (const ReadResult read = file.read_fully(records); !read.whole(records.size())) {
      return read.failed() ? read_failure(read.error) : damaged();
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::span<const std::uint8_t, kStyleRecordSize> record = record_slot<kStyleRecordSize>(records, i);
      const std::uint16_t type_category = get_u16(record, r::kTypeCategoryOffset);
      const auto name_field = record.subspan(r::kNameOffset, kMaxStyleNameLength);
      const auto name_end = std::find(name_field.begin(), name_field.end(), std::uint8_t{0});
      const auto category = static_cast<std::uint16_t>(type_category >> 12);
      const auto type = static_cast<std::uint16_t>(type_category & kTypeMask);
      const bool autostyle = (get_u16(record, r::kStyleFlagsOffset) & kAutostyleFlag) != 0;
      const std::string_view name(reinterpret_cast<const char*>(name_field.data()),
                                  static_cast<std::size_t>(name_end - name_field.begin()));
      if (form == ListingForm::kJson) {
        append_json_line(json, category, type, autostyle, name);
        continue;
      }
      if (text.get() + kTextSize - at < static_cast<std::ptrdiff_t>(kLongestLine)) hand_on();
      at = put_line(at, category, type, autostyle, name);
    }
    hand_on();
    left -= n;
  }
  return Status::ok();
}

}  // namespace bk
