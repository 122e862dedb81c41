// The error-help table: an error number is an index into it, and gives the
// catalogue message to show and the help key of the error's topic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/drive/table_file.h"
#include "ui/message_catalogue.h"

namespace bk {

struct ErrorHelpEntry {
  std::uint16_t message;
  std::uint16_t kind;
  std::string_view help_key;  // empty where the error has no help topic
};

// Errors reported by number with show_message.
enum ErrorNumber : int {
  kErrorStylesFile = 1,
  kErrorOpenLibrary = 2,
  kErrorNoSpecifications = 3,
  kErrorNoMemory = 4,
  kErrorCreateTemporary = 5,
  kErrorWriteSpecification = 6,
  kErrorReadSpecification = 7,
  kErrorModifyStyles = 8,
  kErrorOpenUserFile = 9,
  kErrorNoSuchStyle = 10,
  kErrorWriteUserFile = 11,      // a record or the header of the user file could not be written
  kErrorDamagedFile = 12,        // a styles file or library holds fewer records than its header counts
  kErrorChangedFile = 13,        // a save found its file replaced since it was opened, or saved by another now
  kErrorChangedUser = 14,        // the user's slot was freed or given to another user meanwhile: nothing written
  kErrorLocksFailed = 15,        // the file system's lock service refused a lock (no other holder): nothing written
  kErrorReadFile = 16,           // the drive answered a read with an error, or with less than the file holds
  kErrorFileOpenElsewhere = 17,  // the drive refused to replace a file another client holds open
  kErrorTypeOutOfRange = 18,     // a style's TYPE above the 12 bits that the file keeps
};

inline constexpr std::size_t kHelpKeySize = 8;  // stored NUL-padded

// Record 0 carries the number of catalogue messages and is never reported.
inline constexpr std::array<ErrorHelpEntry, 19> kErrorHelpTable = {{
    {static_cast<std::uint16_t>(kMessageCount), 0x8000, "XE0000"},
    {msg::kStylesFileMissing, 2, "XE9800"},
    {msg::kUnableToOpenLibrary, 2, "XE9814"},
    {msg::kNoSpecifications, 2, ""},
    {msg::kNoMemory, 2, "XE9801"},
    {msg::kCreateTemporary, 2, "XE9914"},
    {msg::kWriteSpecification, 2, ""},
    {msg::kGetSpecification, 2, ""},
    {msg::kModifyStyles, 2, "XE9802"},
    {msg::kOpenUserFile, 2, "XE9805"},
    {msg::kNoSuchStyle, 2, "XE9919"},
    {msg::kWriteUserFile, 2, "XE9806"},
    {msg::kDamagedFile, 2, "XE9807"},
    {msg::kChangedFile, 2, "XE9808"},
    {msg::kChangedUser, 2, "XE9809"},
    {msg::kLocksFailed, 2, "XE9810"},
    {msg::kReadFile, 2, "XE9811"},
    {msg::kFileOpenElsewhere, 2, "XE9812"},
    {msg::kTypeOutOfRange, 2, "XE9813"},
}};

// The number of error records after record 0.
inline constexpr std::uint16_t kErrorCount = kErrorHelpTable.size() - 1;

// The help key of error `error`; empty where it has none.
constexpr std::string_view error_help_key(int error) {
  if (error < 1 || error > kErrorCount) return {};
  return kErrorHelpTable[static_cast<std::size_t>(error)].help_key;
}

// The message text of error `error`; empty for a number outside the table.
constexpr std::string_view error_text(int error) {
  if (error < 1 || error > kErrorCount) return {};
  return message_text(kErrorHelpTable[static_cast<std::size_t>(error)].message);
}

// The error of a failed load or save of a table file: memory and the
// temporary file have errors of their own; a short read and a short write
// (or a failed rename) get the errors of the file's kind.
constexpr int table_file_error(TableResult result, int read_error, int write_error) {
  switch (result) {
    case TableResult::kNoMemory: return kErrorNoMemory;
    case TableResult::kCreateFailed: return kErrorCreateTemporary;
    case TableResult::kShortRead: return read_error;
    case TableResult::kReadFailed: return kErrorReadFile;
    case TableResult::kTargetOpen: return kErrorFileOpenElsewhere;
    case TableResult::kChanged: return kErrorChangedFile;
    case TableResult::kLockFailed: return kErrorLocksFailed;
    default: return write_error;
  }
}

}  // namespace bk
