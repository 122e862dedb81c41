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
  EXPECT_EQ(message_text(91), "");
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
      {1, 5, "XE9800"}, {2, 6, ""},  {3, 7, ""},        {4, 8, "XE9801"},  {5, 9, "XE9914"},
      {6, 10, ""},      {7, 11, ""}, {8, 12, "XE9802"}, {9, 13, "XE9805"}, {10, 14, "XE9919"},
  };
  for (const auto& c : cases) {
    const ErrorHelpEntry& entry = kErrorHelpTable[static_cast<std::size_t>(c.error)];
    EXPECT_EQ(entry.message, c.message) << c.error;
    EXPECT_EQ(entry.kind, 2) << c.error;
    EXPECT_EQ(entry.help_key, c.key) << c.error;
    EXPECT_LE(entry.help_key.size(), kHelpKeySize);
  }
  EXPECT_EQ(kErrorHelpTable[0].message, 91);
  EXPECT_EQ(kErrorHelpTable[0].kind, 0x8000);
  EXPECT_EQ(kErrorCount, 10);
  EXPECT_EQ(error_text(3), "No specifications to modify");
  EXPECT_EQ(error_text(9), "Error opening user file");
  EXPECT_EQ(error_text(11), "");
}

}  // namespace
}  // namespace bk
