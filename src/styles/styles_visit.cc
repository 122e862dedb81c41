#include "styles/styles_visit.h"

#include <algorithm>
#include <new>

#include "runtime/block_copy.h"
#include "runtime/coding.h"
#include "runtime/paths.h"
#include "ui/error_help.h"

namespace bk {

StylesPaths StylesPaths::in(std::string_view spec_directory) {
  return {join_path(spec_directory, kStylesFileName), join_path(spec_directory, kStylesBackupName),
          join_path(spec_directory, kStylesTemporaryName)};
}

int StylesVisit::fail(int error) {
  report_(error);
  return -1;
}

int StylesVisit::load_styles() {
  std::vector<std::uint8_t> records;
  try {
    records.resize(std::size_t{header_.style_count} * kStyleRecordSize);
    entries.clear();
    entries.reserve(header_.style_count);
  } catch (const std::bad_alloc&) {
    return fail(kErrorNoMemory);
  }
  if (!source_.seek_to(header_.records_offset) || source_.read_fully(records) != records.size()) {
    entries.clear();
    return -1;
  }
  for (std::size_t i = 0; i < header_.style_count; ++i) {
    entries.push_back(decode_style_record(record_slot<kStyleRecordSize>(records, i)));
  }
  return 0;
}

int StylesVisit::write_styles_temp() {
  File out = File::create(platform_, paths_.temporary);
  if (!out.is_open()) return fail(kErrorCreateTemporary);

  const auto kept = static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](const StyleEntry& e) { return !e.deleted; }));
  const StylesHeaderBytes placeholder{};
  if (out.write_fully(placeholder) != placeholder.size()) return fail(kErrorModifyStyles);

  std::vector<std::uint8_t> records;
  std::vector<std::uint8_t> block;
  try {
    records.resize(kept * kStyleRecordSize);
    // The copy buffer of the format: the largest block. Blocks longer than
    // the header claims (a damaged file) are copied in pieces of it.
    block.resize(header_.max_block_length);
  } catch (const std::bad_alloc&) {
    return fail(kErrorNoMemory);
  }

  std::uint32_t running = kStylesHeaderSize;
  std::size_t slot = 0;
  BlockStream blocks(source_, out, block);
  for (const StyleEntry& e : entries) {
    if (e.deleted) continue;
    encode_style_record(e, running, record_slot<kStyleRecordSize>(records, slot++));
    running += e.block_length;
    if (blocks.add(e.block_offset, e.block_length) != BlockCopy::kCopied) return fail(kErrorModifyStyles);
  }
  if (blocks.finish() != BlockCopy::kCopied) return fail(kErrorModifyStyles);
  if (out.write_fully(records) != records.size()) return fail(kErrorModifyStyles);

  StylesFileHeader header;
  header.records_offset = running;
  header.style_count = static_cast<std::uint16_t>(kept);
  header.max_block_length = header_.max_block_length;
  const StylesHeaderBytes header_bytes = encode_styles_header(header);
  if (!out.seek_to(0) || out.write_fully(header_bytes) != header_bytes.size()) {
    return fail(kErrorModifyStyles);
  }
  // On the disk before it can take the styles file's name.
  if (!out.sync() || !out.close()) return fail(kErrorModifyStyles);
  changed = false;
  return 0;
}

int StylesVisit::save_styles() {
  if (write_styles_temp() != 0) return -1;
  // The backup is a second name for the current file, made before the
  // rename so that the styles file exists at every moment.
  platform_.remove(paths_.backup);
  if (platform_.link(paths_.styles, paths_.backup) != 0) {
    copy_file(platform_, paths_.styles, paths_.backup);
  }
  if (platform_.rename(paths_.temporary, paths_.styles) != 0) {
    changed = true;
    return fail(kErrorModifyStyles);
  }
  return 0;
}

}  // namespace bk
