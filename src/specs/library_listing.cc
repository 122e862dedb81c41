#include "specs/library_listing.h"

#include <algorithm>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/text/coding.h"
#include "runtime/text/text_format.h"
#include "specs/spec_library_format.h"
#include "ui/program_texts.h"

namespace bk {
namespace {

constexpr std::size_t kChunkEntries = 1024;

// The marks joined by commas, or "-"; as JSON, an array of their words.
void append_marks(std::string& line, std::uint16_t flags, ListingForm form) {
  const bool json = form == ListingForm::kJson;
  if (json) line += '[';
  // Taken after the bracket, so a comma goes only between words: flags 3 give hidden,readonly.
  // Flags 4 have no word here and give "-", or [] as JSON.
  const std::size_t start = line.size();
  // A library keeps its flags in bits 0 to 2; "deleted" is the editor's
  // own mark and never stored, so a stored bit 3 means nothing.
  for (const auto& [bit, word] : {std::pair{kSpecHidden, "hidden"}, std::pair{kSpecReadOnly, "readonly"}}) {
    if ((flags & bit) == 0) continue;
    if (line.size() > start) line += ',';
    line += json ? std::string("\"") + word + '"' : std::string(word);
  }
  if (json) {
    line += ']';
  } else if (line.size() == start) {
    line += '-';
  }
}

}  // namespace

Status list_library(Platform& platform, const std::string& path, const std::function<void(std::string_view)>& out,
                    ListingForm form) {
  File file = File::open(platform, path, OpenMode::kRead);
  if (!file.is_open()) return Status::error(std::string(kUnableToOpenLibrary));
  SpecHeaderBytes header_bytes{};
  const auto read_fails = [](const ReadResult& read, std::size_t wanted) -> std::optional<Status> {
    if (read.failed()) return Status::error(read_failure_message(kLibraryWords, read.error));
    if (read.count != wanted) return Status::error(std::string(kLibraryDamaged));
    return std::nullopt;
  };
  if (auto failed = read_fails(file.read_fully(header_bytes), header_bytes.size())) return std::move(*failed);
  const SpecLibraryHeader header = decode_spec_header(header_bytes);
  // Checked before anything is printed: a damaged library lists nothing.
  const std::int64_t length = file.length_at_open();
  const std::int64_t end = static_cast<std::int64_t>(header.directory_offset) +
                           static_cast<std::int64_t>(header.count) * static_cast<std::int64_t>(kSpecEntrySize);
  if (length < 0) return Status::error(read_failure_message(kLibraryWords, errno));  // the drive, not the file
  if (end > length || !file.seek_to(header.directory_offset)) {
    return Status::error(std::string(kLibraryDamaged));
  }
  namespace e = spec_entry_layout;
  const std::size_t per_read = file.records_per_read(kSpecEntrySize, kChunkEntries);
  std::vector<std::uint8_t> chunk(std::min<std::size_t>(header.count, per_read) * kSpecEntrySize);
  std::string text;
  std::size_t position = 0;
  for (std::size_t left = header.count; left > 0;) {
    const std::size_t n = std::min(left, per_read);
    const std::span<std::uint8_t> entries(chunk.data(), n * kSpecEntrySize);
    if (auto failed = read_fails(file.read_fully(entries), entries.size())) return std::move(*failed);
    for (std::size_t i = 0; i < n; ++i) {
      const std::span<const std::uint8_t, kSpecEntrySize> entry = record_slot<kSpecEntrySize>(entries, i);
      const std::string name = get_text(entry, e::kNameOffset, e::kNameSize);
      if (form == ListingForm::kJson) {
        append_json_key("position", true, text);
        text += std::to_string(++position);
        append_json_key("name", false, text);
        append_json_text(name, installation_code_page(), text);
        append_json_key("marks", false, text);
        append_marks(text, get_u16(entry, e::kFlagsOffset), form);
        text += "}\n";
        continue;
      }
      text += std::to_string(++position);
      text += '\t';
      text += escape_text(name);
      text += '\t';
      append_marks(text, get_u16(entry, e::kFlagsOffset), form);
      text += '\n';
    }
    out(text);
    text.clear();
    left -= n;
  }
  return Status::ok();
}

}  // namespace bk
