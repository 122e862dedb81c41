#include "specs/spec_library_editor.h"

#include <algorithm>
#include <new>

#include "runtime/block_copy.h"
#include "runtime/coding.h"
#include "runtime/paths.h"
#include "ui/error_help.h"

namespace bk {

std::string spec_temporary_name(const std::string& library_name) {
  return set_extension(library_name, "tmp");
}

SpecLibraryEditor::SpecLibraryEditor(Platform& platform, std::string library_name, File source,
                                     const SpecLibraryHeader& header, ErrorReporter report)
    : platform_(platform), library_name_(std::move(library_name)),
      temporary_name_(spec_temporary_name(library_name_)), source_(std::move(source)), header_(header),
      report_(std::move(report)) {}

int SpecLibraryEditor::fail(int error) {
  report_(error);
  return -1;
}

int SpecLibraryEditor::load_spec_directory() {
  std::vector<std::uint8_t> directory;
  try {
    directory.resize(std::size_t{header_.count} * kSpecEntrySize);
    entries.clear();
    entries.reserve(header_.count);
  } catch (const std::bad_alloc&) {
    return fail(kErrorNoMemory);
  }
  if (!source_.seek_to(header_.directory_offset) || source_.read_fully(directory) != directory.size()) {
    entries.clear();
    return -1;
  }
  for (std::size_t i = 0; i < header_.count; ++i) {
    entries.push_back(decode_spec_entry(record_slot<kSpecEntrySize>(directory, i)));
  }
  return 0;
}

int SpecLibraryEditor::write_spec_library() {
  File out = File::create(platform_, temporary_name_);
  if (!out.is_open()) return fail(kErrorCreateTemporary);

  const auto kept = static_cast<std::size_t>(std::count_if(
      entries.begin(), entries.end(), [](const SpecEntry& e) { return (e.flags & kSpecDeleted) == 0; }));
  SpecLibraryHeader header = header_;
  header.count = static_cast<std::uint16_t>(kept);
  if (out.write_fully(encode_spec_header(header)) != kSpecHeaderSize) return fail(kErrorWriteSpecification);

  std::vector<std::uint8_t> directory;
  std::vector<std::uint8_t> block;
  try {
    directory.resize(kept * kSpecEntrySize);
    block.resize(header_.largest_length);  // longer blocks are copied in pieces of it
  } catch (const std::bad_alloc&) {
    return fail(kErrorNoMemory);
  }

  std::uint32_t running = kSpecHeaderSize;
  std::size_t slot = 0;
  BlockStream blocks(source_, out, block);
  auto copy_failed = [&](BlockCopy result) {
    if (result == BlockCopy::kShortRead) return fail(kErrorReadSpecification);
    return result == BlockCopy::kShortWrite ? fail(kErrorWriteSpecification) : 0;
  };
  for (const SpecEntry& e : entries) {
    if ((e.flags & kSpecDeleted) != 0) continue;
    encode_spec_entry(e, running, record_slot<kSpecEntrySize>(directory, slot++));
    running += e.data_length;
    if (copy_failed(blocks.add(e.data_offset, e.data_length)) != 0) return -1;
  }
  if (copy_failed(blocks.finish()) != 0) return -1;
  if (out.write_fully(directory) != directory.size()) return fail(kErrorWriteSpecification);

  header.directory_offset = running;
  if (!out.seek_to(0) || out.write_fully(encode_spec_header(header)) != kSpecHeaderSize) {
    return fail(kErrorWriteSpecification);
  }
  // On the disk before it can take the library's name.
  if (!out.sync() || !out.close()) return fail(kErrorWriteSpecification);
  unsaved = false;
  return 0;
}

int SpecLibraryEditor::save_spec_library() {
  if (write_spec_library() != 0) return -1;
  if (platform_.rename(temporary_name_, library_name_) != 0) {
    unsaved = true;
    return fail(kErrorWriteSpecification);
  }
  return 0;
}

void edit_spec_library(Platform& platform, const std::string& library_name, const ErrorReporter& report,
                       const std::function<void(SpecLibraryEditor& editor)>& run_menu) {
  platform.remove(spec_temporary_name(library_name));  // a leftover of a failed save
  File source = File::open(platform, library_name, OpenMode::kRead);
  if (!source.is_open()) {
    report(kErrorOpenLibrary);
    return;
  }
  SpecHeaderBytes header_bytes{};
  if (source.read_fully(header_bytes) != header_bytes.size()) {
    report(kErrorNoSpecifications);
    return;
  }
  SpecLibraryEditor editor(platform, library_name, std::move(source), decode_spec_header(header_bytes),
                           report);
  if (editor.load_spec_directory() != 0) return;
  if (run_menu) run_menu(editor);
}

}  // namespace bk
