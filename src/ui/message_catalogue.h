// The message catalogue: every text that the menus, prompts and error reports
// of the interactive mode show, referred to by number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bk {

// The array below has exactly this many places. Too many texts fail to compile, but too few do
// not: the places left over at the end become empty views. A new text therefore goes at the end as
// number 99, with this count raised to 100 and a constant added in msg.
inline constexpr std::size_t kMessageCount = 99;

// A message's number is its place in this list, and only the order ties the two together: the
// numbers at the line ends are not checked by the compiler. A text put in or taken out in the
// middle shifts those behind it, and their msg constants then name a neighbour's text. Rewording
// in place keeps the numbers, but the length still matters, since the menu runner lays out titles,
// command names and fields by it.
inline constexpr std::array<std::string_view, kMessageCount> kMessageCatalogue = {
    "",                                                   // 0
    "Select an option",                                   // 1
    "Really want to quit without saving changes? (Y/N)",  // 2
    "Unable to lock user file. Try again ? (Y/N)",        // 3
    "Please wait, modifying user file",                   // 4
    "Styles file not found or empty",                     // 5
    "Unable to open library",                             // 6
    "No specifications to modify",                        // 7
    "Not enough memory",                                  // 8
    "Error creating temporary file",                      // 9
    "Error writing a specification",                      // 10
    "Error getting a specification",                      // 11
    "Error while modifying styles",                       // 12
    "Error opening user file",                            // 13
    "Style doesn't exist",                                // 14
    "NEXT",                                               // 15
    "Show next page of help",                             // 16
    "PREV",                                               // 17
    "Show previous page of help",                         // 18
    "LAST ERROR",                                         // 19
    "Show help regarding last error",                     // 20
    "INTRODUCTION",                                       // 21
    "Displays introductory TARNWELL information",         // 22
    "APPLICATIONS",                                       // 23
    "Displays information on file conversion commands",   // 24
    "COMMANDS",                                           // 25
    "Displays information on TARNWELL commands",          // 26
    "ERRORS",                                             // 27
    "Displays information on errors",                     // 28
    "KEYBOARD",                                           // 29
    "Displays information on keyboard usage",             // 30
    "HELP",                                               // 31
    "YES",                                                // 32
    "NO",                                                 // 33
    "BEFORE",                                             // 34
    "Before the selected location",                       // 35
    "AFTER",                                              // 36
    "After the selected location",                        // 37
    "STYLES",                                             // 38
    "Provides autostyling additions and modifications",   // 39
    "USER NAMES",                                         // 40
    "Modifies user names",                                // 41
    "QUIT",                                               // 42
    "Exits the program",                                  // 43
    "LOG OUTS",                                           // 44
    "Logs out users of BRAMLOCK",                         // 45
    "CONVERSION SPEC",                                    // 46
    "Modifies conversion spec libraries",                 // 47
    "ADMIN",                                              // 48
    "ADD",                                                // 49
    "Adds a user name",                                   // 50
    "DELETE",                                             // 51
    "Removes a user name",                                // 52
    "USERNAMES",                                          // 53
    "USER",                                               // 54
    "Select a user name to delete",                       // 55
    "Select a user to log out",                           // 56
    "LOGOUT",                                             // 57
    "NAME",                                               // 58
    "Enter new user's name",                              // 59
    "PASSWORD",                                           // 60
    "Enter new user's password",                          // 61
    "LIBRARY NAME",                                       // 62
    "Select the library to modify",                       // 63
    "MODIFY",                                             // 64
    "Select conversion spec to view/modify",              // 65
    "SAVE",                                               // 66
    "Save changes",                                       // 67
    "WHICH SPEC",                                         // 68
    "Select specification to modify",                     // 69
    "Enter new name for spec",                            // 70
    "HIDDEN",                                             // 71
    "READONLY",                                           // 72
    "Selects autostyle format to view/modify",            // 73
    "ORDER",                                              // 74
    "Set order for autostyle search",                     // 75
    "Saves changes",                                      // 76
    "STYLE",                                              // 77
    "Select style",                                       // 78
    "",                                                   // 79
    "WHICH STYLE",                                        // 80
    "AUTOSTYLE",                                          // 81
    "CATEGORY",                                           // 82
    "Select new category",                                // 83
    "MINLEN",                                             // 84
    "Enter minimum length for autostyling",               // 85
    "MAXLEN",                                             // 86
    "Enter maximum length for autostyling",               // 87
    "Enter new name for style",                           // 88
    "TYPE",                                               // 89
    "Set type for style conversion",                      // 90
    "Error writing user file",                            // 91
    "File is damaged",                                    // 92
    "File was changed by another workstation",            // 93
    "User was changed by another workstation",            // 94
    "Locks do not work on this drive",                    // 95
    "Error reading file",                                 // 96
    "File is open on another workstation",                // 97
    "Type must be 0 to 4095",                             // 98
};

// The catalogue's messages by name; each is its number in the catalogue.
namespace msg {
// FieldItem takes prompt number 0 to mean no prompt, so this place has to stay set aside and
// prompts need a number from 1 up. The constants are std::uint16_t because the menu items hold
// their text numbers in that type.
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kSelectAnOption = 1;
// The answers are spelled out inside the text, here and in kLockRetry. message_text hands them
// over as plain characters, so the letters shown and the keys accepted have to be kept in step by
// hand.
inline constexpr std::uint16_t kQuitWithoutSaving = 2;
inline constexpr std::uint16_t kLockRetry = 3;
inline constexpr std::uint16_t kModifyingUserFile = 4;
inline constexpr std::uint16_t kStylesFileMissing = 5;
inline constexpr std::uint16_t kUnableToOpenLibrary = 6;
inline constexpr std::uint16_t kNoSpecifications = 7;
inline constexpr std::uint16_t kNoMemory = 8;
inline constexpr std::uint16_t kCreateTemporary = 9;
inline constexpr std::uint16_t kWriteSpecification = 10;
inline constexpr std::uint16_t kGetSpecification = 11;
inline constexpr std::uint16_t kModifyStyles = 12;
inline constexpr std::uint16_t kOpenUserFile = 13;
inline constexpr std::uint16_t kNoSuchStyle = 14;
// From here to 30 each name is followed by its prompt, such as 15 NEXT and 16 its description. A
// command item holds both numbers: the menu runner draws the name in the menu's first row, and the
// description in the row below while that command is highlighted.
inline constexpr std::uint16_t kNext = 15;
inline constexpr std::uint16_t kNextPrompt = 16;
inline constexpr std::uint16_t kPrev = 17;
inline constexpr std::uint16_t kPrevPrompt = 18;
inline constexpr std::uint16_t kLastError = 19;
inline constexpr std::uint16_t kLastErrorPrompt = 20;
inline constexpr std::uint16_t kIntroduction = 21;
inline constexpr std::uint16_t kIntroductionPrompt = 22;
inline constexpr std::uint16_t kApplications = 23;
inline constexpr std::uint16_t kApplicationsPrompt = 24;
inline constexpr std::uint16_t kCommands = 25;
inline constexpr std::uint16_t kCommandsPrompt = 26;
inline constexpr std::uint16_t kErrors = 27;
inline constexpr std::uint16_t kErrorsPrompt = 28;
inline constexpr std::uint16_t kKeyboard = 29;
inline constexpr std::uint16_t kKeyboardPrompt = 30;
// No prompt follows this one, so the pairs of odd name and even prompt stop here. Refer to a
// prompt by its own constant rather than adding one to the name's number.
inline constexpr std::uint16_t kHelp = 31;
// This is the number of a text, not the id of a choice: choice::kYes is 9, while 32 only finds the
// word to show. Both are std::uint16_t, so mixing them up in a comparison with current_choice
// compiles without complaint.
inline constexpr std::uint16_t kYes = 32;
inline constexpr std::uint16_t kNo = 33;
// A choice field is as wide as its longest entry, whichever is selected: with BEFORE at 6 letters
// and AFTER at 5, a field offering both takes 6 columns.
inline constexpr std::uint16_t kBefore = 34;
// For a choice field the menu runner shows the description of the selected entry, not the field's
// own prompt, so BEFORE and AFTER each need a line of their own.
inline constexpr std::uint16_t kBeforePrompt = 35;
inline constexpr std::uint16_t kAfter = 36;
inline constexpr std::uint16_t kAfterPrompt = 37;
// A command is also reached by the first letter of its name, in either case, so rewording a name
// can change its key. Names in one menu that share a letter are reached in turn.
inline constexpr std::uint16_t kStyles = 38;
inline constexpr std::uint16_t kStylesPrompt = 39;
inline constexpr std::uint16_t kUserNames = 40;
inline constexpr std::uint16_t kUserNamesPrompt = 41;
inline constexpr std::uint16_t kQuit = 42;
inline constexpr std::uint16_t kQuitPrompt = 43;
inline constexpr std::uint16_t kLogOuts = 44;
inline constexpr std::uint16_t kLogOutsPrompt = 45;
inline constexpr std::uint16_t kConversionSpec = 46;
inline constexpr std::uint16_t kConversionSpecPrompt = 47;
inline constexpr std::uint16_t kAdmin = 48;
inline constexpr std::uint16_t kAdd = 49;
inline constexpr std::uint16_t kAddPrompt = 50;
inline constexpr std::uint16_t kDelete = 51;
inline constexpr std::uint16_t kDeletePrompt = 52;
// A separate text from kUserNames: 53 reads USERNAMES and 40 reads USER NAMES. LOGOUT and LOG OUTS
// differ in the same way, so rewording one of a pair leaves the other as it was.
inline constexpr std::uint16_t kUsernamesTitle = 53;
inline constexpr std::uint16_t kUser = 54;
inline constexpr std::uint16_t kDeleteUserPrompt = 55;
inline constexpr std::uint16_t kLogOutUserPrompt = 56;
inline constexpr std::uint16_t kLogoutTitle = 57;
// One name goes with several prompts: 59 asks for a user's name, 70 for a spec's and 88 for a
// style's. Rewording NAME shows wherever this number is used, while each prompt can change alone.
inline constexpr std::uint16_t kName = 58;
inline constexpr std::uint16_t kAddNamePrompt = 59;
inline constexpr std::uint16_t kPassword = 60;
inline constexpr std::uint16_t kAddPasswordPrompt = 61;
// A label's length moves the field behind it: LIBRARY NAME has 12 characters, so with one blank
// the text starts 13 columns after the label's column. A longer label leaves the text less room
// before the screen's edge or the next label.
inline constexpr std::uint16_t kLibraryName = 62;
inline constexpr std::uint16_t kLibraryNamePrompt = 63;
inline constexpr std::uint16_t kModify = 64;
inline constexpr std::uint16_t kModifySpecPrompt = 65;
// Shared in the same way as kName: 67 is the prompt for saving specs and 76 the one for styles,
// with slightly different wording.
inline constexpr std::uint16_t kSave = 66;
inline constexpr std::uint16_t kSaveSpecPrompt = 67;
inline constexpr std::uint16_t kWhichSpec = 68;
inline constexpr std::uint16_t kWhichSpecPrompt = 69;
inline constexpr std::uint16_t kSpecNamePrompt = 70;
inline constexpr std::uint16_t kHidden = 71;
inline constexpr std::uint16_t kReadOnly = 72;
inline constexpr std::uint16_t kModifyStylePrompt = 73;
inline constexpr std::uint16_t kOrder = 74;
inline constexpr std::uint16_t kOrderPrompt = 75;
inline constexpr std::uint16_t kSaveStylesPrompt = 76;
inline constexpr std::uint16_t kStyle = 77;
inline constexpr std::uint16_t kSelectStylePrompt = 78;
inline constexpr std::uint16_t kNoLabel = 79;
inline constexpr std::uint16_t kWhichStyle = 80;
inline constexpr std::uint16_t kAutostyle = 81;
inline constexpr std::uint16_t kCategory = 82;
inline constexpr std::uint16_t kCategoryPrompt = 83;
inline constexpr std::uint16_t kMinLength = 84;
inline constexpr std::uint16_t kMinLengthPrompt = 85;
inline constexpr std::uint16_t kMaxLength = 86;
inline constexpr std::uint16_t kMaxLengthPrompt = 87;
inline constexpr std::uint16_t kStyleNamePrompt = 88;
inline constexpr std::uint16_t kType = 89;
inline constexpr std::uint16_t kTypePrompt = 90;
// The failure texts stand in two runs, 5 to 14 and 91 to 98, so no single range of numbers picks
// them out.
inline constexpr std::uint16_t kWriteUserFile = 91;
inline constexpr std::uint16_t kDamagedFile = 92;
inline constexpr std::uint16_t kChangedFile = 93;
inline constexpr std::uint16_t kChangedUser = 94;
inline constexpr std::uint16_t kLocksFailed = 95;
inline constexpr std::uint16_t kReadFile = 96;
inline constexpr std::uint16_t kFileOpenElsewhere = 97;
// The range is written out in the text and does not follow a limit changed in code; both have to
// be changed together.
inline constexpr std::uint16_t kTypeOutOfRange = 98;
}  // namespace msg

// The text of message `number`; the empty text for a number outside the catalogue.
constexpr std::string_view message_text(int number) {
  // The sign is tested before the cast, so the unsigned comparison only sees numbers from 0 up: 98
  // passes, while 99 and -1 give the empty view. Nothing reports a wrong number, and callers that
  // look at the first character, as the menu runner does for letter keys, must test for an empty
  // text first.
  if (number < 0 || static_cast<std::size_t>(number) >= kMessageCount) return {};
  // The index was checked above, so the unchecked operator is enough. The view refers to a string
  // literal, which lasts as long as the program, so callers may keep it without copying the text.
  return kMessageCatalogue[static_cast<std::size_t>(number)];
}

}  // namespace bk
