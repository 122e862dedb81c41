#include "specs/spec_library_visit.h"

#include "runtime/paths.h"
#include "runtime/table_file.h"
#include "ui/error_help.h"

namespace bk {
namespace {

// A spec library as a table file: the directory entries name the data blocks.
struct SpecLibraryLayout {
  using Header = SpecLibraryHeader;
  using Entry = SpecEntry;
  static constexpr std::size_t kHeaderSize = kSpecHeaderSize;
  static constexpr std::size_t kRecordSize = kSpecEntrySize;

  static Header decode_header(std::span<const std::uint8_t, kHeaderSize> bytes) { return decode_spec_header(bytes); }
  static SpecHeaderBytes encode_header(const Header& header) { return encode_spec_header(header); }
  static std::int64_t table_offset(const Header& header) { return header.directory_offset; }
  static std::size_t record_count(const Header& header) { return header.count; }
  static std::size_t largest_block(const Header& header) { return header.largest_length; }
  static Header rewritten(const Header& loaded, std::uint32_t table_offset, std::uint16_t count) {
    return {count, loaded.largest_length, table_offset};
  }
  static Entry decode_record(std::span<const std::uint8_t, kRecordSize> bytes) { return decode_spec_entry(bytes); }
  static void encode_record(const Entry& entry, std::uint32_t block_offset, std::span<std::uint8_t, kRecordSize> out) {
    encode_spec_entry(entry, block_offset, out);
  }
  static bool deleted(const Entry& entry) { return (entry.flags & kSpecDeleted) != 0; }
  static std::uint32_t block_offset(const Entry& entry) { return entry.data_offset; }
  static std::uint16_t block_length(const Entry& entry) { return entry.data_length; }
};

int error_for(TableResult result) {
  switch (result) {
    case TableResult::kNoMemory: return kErrorNoMemory;
    case TableResult::kCreateFailed: return kErrorCreateTemporary;
    case TableResult::kShortRead: return kErrorReadSpecification;
    default: return kErrorWriteSpecification;
  }
}

}  // namespace

std::string spec_temporary_name(const std::string& library_name) {
  return set_extension(library_name, "tmp");
}

SpecLibraryVisit::SpecLibraryVisit(Platform& platform, std::string library_name, File source,
                                   const SpecLibraryHeader& header, ErrorReporter report)
    : platform_(platform), library_name_(std::move(library_name)),
      temporary_name_(spec_temporary_name(library_name_)), source_(std::move(source)), header_(header),
      report_(std::move(report)) {}

std::optional<SpecLibraryVisit> SpecLibraryVisit::open(Platform& platform, std::string library_name,
                                                       ErrorReporter report) {
  platform.remove(spec_temporary_name(library_name));  // a leftover of a failed save
  File source = File::open(platform, library_name, OpenMode::kRead);
  if (!source.is_open()) {
    report(kErrorOpenLibrary);
    return std::nullopt;
  }
  SpecHeaderBytes header_bytes{};
  if (source.read_fully(header_bytes) != header_bytes.size()) {
    report(kErrorNoSpecifications);
    return std::nullopt;
  }
  SpecLibraryVisit visit(platform, std::move(library_name), std::move(source), decode_spec_header(header_bytes),
                         std::move(report));
  switch (load_table<SpecLibraryLayout>(visit.source_, visit.header_, visit.entries)) {
    case TableResult::kDone: return visit;
    case TableResult::kNoMemory: visit.report_(kErrorNoMemory); return std::nullopt;
    default: return std::nullopt;  // a directory cut short opens no menu and says nothing
  }
}

int SpecLibraryVisit::save() {
  const TableResult result =
      save_table<SpecLibraryLayout>(platform_, temporary_name_, library_name_, source_, header_, entries);
  if (result != TableResult::kDone) {
    report_(error_for(result));
    return -1;
  }
  unsaved = false;
  return 0;
}

}  // namespace bk
