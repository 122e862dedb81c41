// The names of the installation's own kinds of file. They are exact names,
// not endings: a workstation may name its log-in file anything else
// (alice.lck, J.LCK, WS7.TMP), and that stays an ordinary file.
#pragma once

#include <string>
#include <string_view>

namespace bk {

inline constexpr std::string_view kUserFileName = "tarnwel3.ini";
inline constexpr std::string_view kHelpFileName = "tarnweln.hlp";
inline constexpr std::string_view kStylesFileName = "styles.twx";
inline constexpr std::string_view kStylesBackupName = "styles.bak";
inline constexpr std::string_view kLibraryExtension = ".lib";

// The files that a save replaces: styles.twx and the libraries.
bool is_data_file_name(std::string_view name);

// The data file whose save `name` is a scratch name of (`T.XXXXXX.tmp`, T
// styles.twx or a library), or empty when it is none.
std::string data_file_scratch_target(const std::string& name);

// One of the installation's kinds by name: the user file, styles.twx,
// styles.bak and a backup kept as styles.bak.XXXXXX, a library, a help
// file, the save lock of a data file (its name and ".lck") and a scratch
// file of one. Letter case is not looked at, as a pick window's is not.
bool is_installation_file_name(const std::string& name);

}  // namespace bk
