#include <gtest/gtest.h>

#include "ui/error_help.h"
#include "ui/message_catalogue.h"

namespace bk {
namespace {

TEST(MessageCatalogue, EveryNumberResolvesAndTheEmptyOnesAreEmpty) {
  for (int n = 0; n <= 90; ++n) {
    if (n == 0 || n == 79) {
      EXPECT_EQ(message_text(n), "") << n;
    } else {
      EXPECT_FALSE(message_text(n).empty()) << n;
    }
  }
  EXPECT_EQ(message_text(91), "Error writing user file");
  EXPECT_EQ(message_text(92), "File is damaged");
  EXPECT_EQ(message_text(93), "File was changed by another workstation");
  EXPECT_EQ(message_text(94), "User was changed by another workstation");
  EXPECT_EQ(message_text(95), "Locks do not work on this drive");
  EXPECT_EQ(message_text(96), "Error reading file");
  EXPECT_EQ(message_text(97), "File is open on another workstation");
  EXPECT_EQ(message_text(98), "");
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

TEST(ErrorHelpTable, ErrorNumbersIndexRecordsNotMessages) {
  struct Case {
    int error;
    int message;
    const char* key;
  } cases[] = {
      {.error = 1, .message = 5, .key = "XE9800"},   {.error = 2, .message = 6, .key = ""},
      {.error = 3, .message = 7, .key = ""},         {.error = 4, .message = 8, .key = "XE9801"},
      {.error = 5, .message = 9, .key = "XE9914"},   {.error = 6, .message = 10, .key = ""},
      {.error = 7, .message = 11, .key = ""},        {.error = 8, .message = 12, .key = "XE9802"},
      {.error = 9, .message = 13, .key = "XE9805"},  {.error = 10, .message = 14, .key = "XE9919"},
      {.error = 11, .message = 91, .key = "XE9806"}, {.error = 12, .message = 92, .key = "XE9807"},
      {.error = 13, .message = 93, .key = "XE9808"},
      {.error = 14, .message = 94, .key = "XE9809"},
      {.error = 15, .message = 95, .key = "XE9810"},
      {.error = 16, .message = 96, .key = "XE9811"},
      {.error = 17, .message = 97, .key = "XE9812"},
  };
  for (const auto& c : cases) {
    const ErrorHelpEntry& entry = kErrorHelpTable[static_cast<std::size_t>(c.error)];
    EXPECT_EQ(entry.message, c.message) << c.error;
    EXPECT_EQ(entry.kind, 2) << c.error;
    EXPECT_EQ(entry.help_key, c.key) << c.error;
    EXPECT_LE(entry.help_key.size(), kHelpKeySize);
  }
  EXPECT_EQ(kErrorHelpTable[0].message, 98);
  EXPECT_EQ(kErrorHelpTable[0].kind, 0x8000);
  EXPECT_EQ(kErrorCount, 17);
  EXPECT_EQ(error_text(3), "No specifications to modify");
  EXPECT_EQ(error_text(9), "Error opening user file");
  EXPECT_EQ(error_text(11), "Error writing user file");
  EXPECT_EQ(error_text(12), "File is damaged");
  EXPECT_EQ(error_text(13), "File was changed by another workstation");
  EXPECT_EQ(error_text(14), "User was changed by another workstation");
  EXPECT_EQ(error_text(15), "Locks do not work on this drive");
  EXPECT_EQ(error_text(16), "Error reading file");
  EXPECT_EQ(error_text(17), "File is open on another workstation");
  EXPECT_EQ(error_text(18), "");
}

}  // namespace
}  // namespace bk
