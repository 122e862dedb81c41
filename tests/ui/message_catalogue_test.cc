#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "ui/error_help.h"
#include "ui/message_catalogue.h"

namespace bk {
namespace {

TEST(MessageCatalogue, EveryNumberResolvesAndTheEmptyOnesAreEmpty) {
  for (int n = 0; n < static_cast<int>(kMessageCount); ++n) {
    if (n == 0 || n == 79) {
      EXPECT_EQ(message_text(n), "") << n;
    } else {
      EXPECT_FALSE(message_text(n).empty()) << n;
    }
  }
  // The program's own texts, by their names.
  EXPECT_EQ(message_text(msg::kWriteUserFile), "Error writing user file");
  EXPECT_EQ(message_text(msg::kDamagedFile), "File is damaged");
  EXPECT_EQ(message_text(msg::kChangedFile), "File was changed by another workstation");
  EXPECT_EQ(message_text(msg::kChangedUser), "User was changed by another workstation");
  EXPECT_EQ(message_text(msg::kLocksFailed), "Locks do not work on this drive");
  EXPECT_EQ(message_text(msg::kReadFile), "Error reading file");
  EXPECT_EQ(message_text(msg::kFileOpenElsewhere), "File is open on another workstation");
  EXPECT_EQ(message_text(msg::kTypeOutOfRange), "Type must be 0 to 4095");
  EXPECT_EQ(message_text(static_cast<int>(kMessageCount)), "") << "past the last";
  EXPECT_EQ(message_text(-1), "");
}

TEST(MessageCatalogue, TextsStandExactly) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {
      {1, "Select an option"},
      {2, "Really want to quit without saving changes? (Y/N)"},
      {3, "Unable to lock user file. Try again ? (Y/N)"},
      {4, "Please wait, modifying user file"},
      {14, "Style doesn't exist"},
      {45, "Logs out users of BRAMLOCK"},
      {59, "Enter new user's name"},
      {61, "Enter new user's password"},
      {73, "Selects autostyle format to view/modify"},
      {90, "Set type for style conversion"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_text(c.number), c.text) << c.number;
}

TEST(ErrorHelpTable, EveryErrorHasAMessageOfItsOwnAndTheCountsAgree) {
  // Record 0 carries the number of catalogue messages and is never reported.
  EXPECT_EQ(kErrorHelpTable[0].message, kMessageCount);
  EXPECT_EQ(kErrorHelpTable[0].kind, 0x8000);
  // Record 0 takes up a place, so errors 1 to kErrorCount index the table directly, without
  // subtracting one.
  EXPECT_EQ(kErrorCount + 1u, kErrorHelpTable.size());
  std::set<std::uint16_t> messages;
  std::set<std::string_view> keys;
  for (int error = 1; error <= kErrorCount; ++error) {
    const ErrorHelpEntry& entry = kErrorHelpTable[static_cast<std::size_t>(error)];
    // The message number must stay below the count, or the error would resolve to an empty text.
    EXPECT_LT(entry.message, kMessageCount) << error;
    EXPECT_FALSE(error_text(error).empty()) << error;
    EXPECT_EQ(error_text(error), message_text(entry.message)) << error;
    // insert().second is false when the number is already in the set, which exposes two errors
    // with one message.
    EXPECT_TRUE(messages.insert(entry.message).second) << error << " shares its message";
    EXPECT_EQ(entry.kind, 2) << error;
    EXPECT_LE(entry.help_key.size(), kHelpKeySize) << error;
    // Empty keys are left out of the comparison, so more than one error may go without help.
    if (!entry.help_key.empty()) EXPECT_TRUE(keys.insert(entry.help_key).second) << error << " shares its help key";
  }
  EXPECT_EQ(error_text(0), "");
  EXPECT_EQ(error_text(kErrorCount + 1), "");
  // Numbers that help files and the other programs rely on.
  EXPECT_EQ(error_text(kErrorChangedFile), "File was changed by another workstation");
  EXPECT_EQ(error_text(kErrorReadFile), "Error reading file");
  EXPECT_EQ(error_help_key(kErrorReadFile), "XE9811");
  EXPECT_EQ(error_text(kErrorFileOpenElsewhere), "File is open on another workstation");
  EXPECT_EQ(error_help_key(kErrorFileOpenElsewhere), "XE9812");
  EXPECT_EQ(error_text(kErrorTypeOutOfRange), "Type must be 0 to 4095");
  EXPECT_EQ(error_help_key(kErrorTypeOutOfRange), "XE9813");
}

}  // namespace
}  // namespace bk
