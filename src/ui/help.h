// On-line help: topics of the help file, shown page by page in the help
// area while the HELP menu runs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace bk {

struct HelpTopic {
  std::string title;
  std::vector<std::vector<std::string>> pages;  // lines of text
};

// The help file: topics keyed by help key. Its format is in docs/help-file.md.
class HelpFile {
 public:
  // Nothing when the file cannot be read.
  static std::optional<HelpFile> load(Platform& platform, const std::string& path);
  static HelpFile parse(std::string_view text);
  const HelpTopic* find(std::string_view key) const;
  const std::map<std::string, HelpTopic, std::less<>>& topics() const { return topics_; }

 private:
  std::map<std::string, HelpTopic, std::less<>> topics_;
};

// Shows the topic `key` of the screen's help file with the HELP menu;
// a missing file or key gives a one-line notice instead.
void show_help(Screen& screen, std::string_view key);
// The topic of the last error shown, if it has one.
void show_error_help(Screen& screen);

}  // namespace bk
