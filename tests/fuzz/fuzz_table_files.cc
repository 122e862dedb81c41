// The styles file (built with BK_FUZZ_STYLES) or a spec library as they may
// be found: opened (the listing too), some entries marked deleted, saved;
// the new file must hold exactly the kept entries, their blocks as the old
// file had them. A file that -verify finds sound opens and saves.
// Input: a byte of deletion marks, then the file.
#include "fuzz/fuzz_input.h"
#include "runtime/drive/table_check.h"
#include "runtime/text/coding.h"
#include "specs/spec_library_visit.h"
#include "styles/style_listing.h"
#include "styles/styles_visit.h"

namespace bk {
namespace {

// A range that leaves the file gives an empty vector, so a damaged offset is never followed.
// Testing the offset first keeps the subtraction from wrapping: with 100 bytes, offset 90 and
// length 20, only 10 bytes remain and the result is empty.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::uint32_t offset, std::uint16_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset) return {};
  return {bytes.begin() + offset, bytes.begin() + offset + length};
}

// Walks the visit's entries after the save, skips those marked deleted and pairs each other one
// with the next record of the new table.
template <class Visit, class Layout>
void check_saved(Visit& visit, const std::vector<std::uint8_t>& old_bytes, const std::string& path, bool saved) {
  const std::vector<std::uint8_t> now = test::read_bytes(path);
  if (!saved) {
    fuzz::require(now == old_bytes);  // a failed save leaves the file as it was
    return;
  }
  fuzz::require(now.size() >= Layout::kHeaderSize);
  // The span has a fixed extent, so the size test above has to come first.
  const auto header =
      Layout::decode_header(std::span<const std::uint8_t, Layout::kHeaderSize>(now.data(), Layout::kHeaderSize));
  std::size_t kept = 0;
  for (const auto& e : visit.entries) {
    if (Layout::deleted(e)) continue;
    // Only kept entries advance the position: if the second of three is deleted, the third is
    // expected at record 1.
    const std::size_t at = static_cast<std::size_t>(Layout::table_offset(header)) + kept * Layout::kRecordSize;
    fuzz::require(at + Layout::kRecordSize <= now.size());
    const auto stored =
        Layout::decode_record(std::span<const std::uint8_t, Layout::kRecordSize>(now.data() + at, Layout::kRecordSize));
    // Lengths are compared on their own because slice gives the same empty result for every range
    // outside the file.
    fuzz::require(Layout::block_length(stored) == Layout::block_length(e));
    fuzz::require(slice(now, Layout::block_offset(stored), Layout::block_length(stored)) ==
                  slice(old_bytes, Layout::block_offset(e), Layout::block_length(e)));
    ++kept;
  }
  fuzz::require(Layout::record_count(header) == kept);
  // The table has to end the file, with nothing after its last kept record.
  fuzz::require(now.size() == static_cast<std::size_t>(Layout::table_offset(header)) + kept * Layout::kRecordSize);
}

// A file that cannot be opened counts as not sound.
template <class Layout>
bool sound(Platform& platform, const std::string& path) {
  File file = File::open(platform, path, OpenMode::kRead);
  return file.is_open() && check_table_file<Layout>(file).faults.empty();
}

// One byte serves any number of entries by repeating every eight: 0x05 marks entries 0, 2, 8 and
// 10.
template <class Entry, class Mark>
void mark_some(std::vector<Entry>& entries, fuzz::FuzzInput& input, Mark mark) {
  const std::uint8_t pattern = input.byte();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if ((pattern >> (i % 8)) & 1) mark(entries[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
#ifdef BK_FUZZ_STYLES
  const bool styles = true;
#else
  const bool styles = false;
#endif
  const std::uint8_t marks = input.byte();
  // The reader keeps only a view of its bytes, so `marks` has to outlive it.
  fuzz::FuzzInput choices(&marks, 1);
  const std::vector<std::uint8_t> bytes = input.rest();
  Platform& platform = system_platform();
  const std::string dir = fuzz::directory().path();
  if (styles) {
    const std::string path = dir + "/styles.twx";
    test::write_bytes(path, bytes);
    const bool checked = sound<StylesFileLayout>(platform, path);
    std::optional<StylesVisit> visit = StylesVisit::open(platform, dir, [](int) {});
    if (!visit) {
      // The open may accept a file in which the check finds faults, but a file the check passed
      // must open.
      fuzz::require(!checked);
      return 0;
    }
    (void)list_styles(visit->entries);
    mark_some(visit->entries, choices, [](StyleEntry& e) { e.deleted = true; });
    // Read after the open and before the save, so the comparison starts from the file as the open
    // left it.
    const std::vector<std::uint8_t> old_bytes = test::read_bytes(path);
    const bool saved = visit->save();
    fuzz::require(saved || !checked);
    check_saved<StylesVisit, StylesFileLayout>(*visit, old_bytes, path, saved);
  } else {
    const std::string path = dir + "/fuzz.lib";
    test::write_bytes(path, bytes);
    const bool checked = sound<SpecLibraryLayout>(platform, path);
    std::optional<SpecLibraryVisit> visit = SpecLibraryVisit::open(platform, path, [](int) {});
    if (!visit) {
      fuzz::require(!checked);
      return 0;
    }
    mark_some(visit->entries, choices, [](SpecEntry& e) { e.flags |= kSpecDeleted; });
    const bool saved = visit->save();
    fuzz::require(saved || !checked);
    check_saved<SpecLibraryVisit, SpecLibraryLayout>(*visit, bytes, path, saved);
  }
  return 0;
}

}  // namespace bk
