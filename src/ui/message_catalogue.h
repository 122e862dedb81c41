// The message catalogue: every text that the menus, prompts and error reports
// of the interactive mode show, referred to by number.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace bk {

inline constexpr std::size_t kMessageCount = 94;

inline constexpr std::array<std::string_view, kMessageCount> kMessageCatalogue = {
    "",  // 0
    "Select an option",  // 1
    "Really want to quit without saving changes? (Y/N)",  // 2
    "Unable to lock user file. Try again ? (Y/N)",  // 3
    "Please wait, modifying user file",  // 4
    "Styles file not found or empty",  // 5
    "Unable to open library",  // 6
    "No specifications to modify",  // 7
    "Not enough memory",  // 8
    "Error creating temporary file",  // 9
    "Error writing a specification",  // 10
    "Error getting a specification",  // 11
    "Error while modifying styles",  // 12
    "Error opening user file",  // 13
    "Style doesn't exist",  // 14
    "NEXT",  // 15
    "Show next page of help",  // 16
    "PREV",  // 17
    "Show previous page of help",  // 18
    "LAST ERROR",  // 19
    "Show help regarding last error",  // 20
    "INTRODUCTION",  // 21
    "Displays introductory TARNWELL information",  // 22
    "APPLICATIONS",  // 23
    "Displays information on file conversion commands",  // 24
    "COMMANDS",  // 25
    "Displays information on TARNWELL commands",  // 26
    "ERRORS",  // 27
    "Displays information on errors",  // 28
    "KEYBOARD",  // 29
    "Displays information on keyboard usage",  // 30
    "HELP",  // 31
    "YES",  // 32
    "NO",  // 33
    "BEFORE",  // 34
    "Before the selected location",  // 35
    "AFTER",  // 36
    "After the selected location",  // 37
    "STYLES",  // 38
    "Provides autostyling additions and modifications",  // 39
    "USER NAMES",  // 40
    "Modifies user names",  // 41
    "QUIT",  // 42
    "Exits the program",  // 43
    "LOG OUTS",  // 44
    "Logs out users of BRAMLOCK",  // 45
    "CONVERSION SPEC",  // 46
    "Modifies conversion spec libraries",  // 47
    "ADMIN",  // 48
    "ADD",  // 49
    "Adds a user name",  // 50
    "DELETE",  // 51
    "Removes a user name",  // 52
    "USERNAMES",  // 53
    "USER",  // 54
    "Select a user name to delete",  // 55
    "Select a user to log out",  // 56
    "LOGOUT",  // 57
    "NAME",  // 58
    "Enter new user's name",  // 59
    "PASSWORD",  // 60
    "Enter new user's password",  // 61
    "LIBRARY NAME",  // 62
    "Select the library to modify",  // 63
    "MODIFY",  // 64
    "Select conversion spec to view/modify",  // 65
    "SAVE",  // 66
    "Save changes",  // 67
    "WHICH SPEC",  // 68
    "Select specification to modify",  // 69
    "Enter new name for spec",  // 70
    "HIDDEN",  // 71
    "READONLY",  // 72
    "Selects autostyle format to view/modify",  // 73
    "ORDER",  // 74
    "Set order for autostyle search",  // 75
    "Saves changes",  // 76
    "STYLE",  // 77
    "Select style",  // 78
    "",  // 79
    "WHICH STYLE",  // 80
    "AUTOSTYLE",  // 81
    "CATEGORY",  // 82
    "Select new category",  // 83
    "MINLEN",  // 84
    "Enter minimum length for autostyling",  // 85
    "MAXLEN",  // 86
    "Enter maximum length for autostyling",  // 87
    "Enter new name for style",  // 88
    "TYPE",  // 89
    "Set type for style conversion",  // 90
    "Error writing user file",  // 91
    "File is damaged",  // 92
    "File was changed by another workstation",  // 93
};

// Messages that code asks for by number.
inline constexpr int kMessageQuitWithoutSaving = 2;
inline constexpr int kMessageLockRetry = 3;
inline constexpr int kMessageModifyingUserFile = 4;

// The text of message `number`; the empty text for a number outside the catalogue.
constexpr std::string_view message_text(int number) {
  if (number < 0 || static_cast<std::size_t>(number) >= kMessageCount) return {};
  return kMessageCatalogue[static_cast<std::size_t>(number)];
}

}  // namespace bk
