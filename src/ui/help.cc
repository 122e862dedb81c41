/*
 * Reads the help text into topics of pages and shows them in an area over the running screen. The
 * file is read again at each showing; one visit then holds the current topic and page while the
 * help menu's commands move between them. The screen below is saved before the first drawing and
 * put back when the menu ends. A flag in the shared menu state keeps help from opening inside
 * help.
 */
#include "ui/help.h"

#include <functional>

#include "runtime/drive/file.h"
#include "ui/error_help.h"
#include "ui/menu_definitions.h"
#include "ui/menu_runner.h"
#include "ui/message_catalogue.h"
#include "ui/program_texts.h"

namespace bk {

std::optional<HelpFile> HelpFile::load(Platform& platform, const std::string& path) {
  const std::optional<std::string> text = read_whole_file(platform, path);
  if (!text) return std::nullopt;
  return parse(*text);
}

// A line "[KEY] Title" starts a topic, "---" starts its next page and a line beginning with # is
// skipped, even inside a page. Parsing cannot fail: lines before the first topic are dropped, and
// text without topics gives a file in which no key is found.
HelpFile HelpFile::parse(std::string_view text) {
  HelpFile file;
  HelpTopic* topic = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all the remaining text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // With CRLF line ends, "---" would not match below if the \r stayed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line[0] == '#') continue;
    if (line.size() > 2 && line[0] == '[') {
      const auto close = line.find(']');
      // An empty key "[]" or a bracket that is not closed starts no topic; such a line falls
      // through and becomes page text.
      if (close != std::string_view::npos && close > 1) {
        // A key that occurs twice keeps only its later topic, since the entry is reset before it
        // is filled.
        topic = &file.topics_[std::string(line.substr(1, close - 1))];
        *topic = HelpTopic{};
        std::string_view title = line.substr(close + 1);
        while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
        topic->title = std::string(title);
        // Each topic starts with one page, so `pages.back()` below and the page lookup in `draw`
        // have something to refer to.
        topic->pages.emplace_back();
        continue;
      }
    }
    if (topic == nullptr) continue;
    if (line == "---") {
      topic->pages.emplace_back();
    } else {
      topic->pages.back().emplace_back(line);
    }
  }
  // Trailing blank lines end no page.
  for (auto& [key, t] : file.topics_) {
    // Only lines are removed: a page left empty still counts in "page 1 of 3".
    for (auto& page : t.pages) {
      while (!page.empty() && page.back().empty()) page.pop_back();
    }
  }
  return file;
}

const HelpTopic* HelpFile::find(std::string_view key) const {
  const auto it = topics_.find(key);
  return it == topics_.end() ? nullptr : &it->second;
}

namespace {

// Why there is no help on the last error, if there is none: Alt-E and LAST
// ERROR say the same.
std::optional<std::string> no_error_help(const MenuState& state) {
  // An error without a topic and a number outside the table both give an empty key, and so the
  // same answer.
  if (state.last_error == 0) return "No error has been shown";
  if (error_help_key(state.last_error).empty()) return "No help for this error";
  return std::nullopt;
}

// One showing of help: the topic on screen and its page.
class HelpVisit {
 public:
  HelpVisit(Screen& screen, const HelpFile& file) : screen_(screen), file_(file) {}

  // On failure the topic and page stay as they were, so the old page can be drawn again; the
  // notice is up and the caller waits for the key.
  bool open(std::string_view key) {
    const HelpTopic* topic = file_.find(key);
    if (topic == nullptr) {
      screen_.notice("No help for this item (" + std::string(key) + ")");
      return false;
    }
    topic_ = topic;
    page_ = 0;
    return true;
  }

  // Needs a successful `open` first, as `topic_` is null until then.
  void draw() {
    CellBuffer& cells = screen_.cells();
    const HelpPlace& place = screen_.state().help;
    const int row = place.row, column = place.column, lines = place.lines, columns = place.columns;
    screen_.clear_area(row, column, lines, columns);
    cells.fill(row, column, columns, '-', Attr::kBorder);
    const std::string heading = " " + topic_->title + "  (page " + std::to_string(page_ + 1) + " of " +
                                std::to_string(topic_->pages.size()) + ") ";
    cells.put(row, column + 2, heading, Attr::kHighlight);
    const auto& page = topic_->pages[page_];
    // The heading takes the first row, so an area of 10 lines shows at most 9 lines of a page; the
    // rest of a longer page is not shown.
    for (int i = 0; i + 1 < lines && i < static_cast<int>(page.size()); ++i) {
      cells.put(row + 1 + i, column + 1, page[static_cast<std::size_t>(i)], Attr::kNormal);
    }
  }

  HandlerResult handle(MenuDef& menu, MenuEvent event, bool leave) {
    // Nothing is drawn here because `show_help` has drawn the first page before it runs the menu.
    if (event == MenuEvent::kStart) return HandlerResult::kRun;
    if (leave) return HandlerResult::kEnd;
    switch (menu.current_id) {
      // At either end, a word: a key that seems to do nothing looks broken.
      case command::kHelpNext:
        if (page_ + 1 < topic_->pages.size()) {
          ++page_;
        } else {
          screen_.notice(kLastHelpPage);
          screen_.read_key();
        }
        break;
      case command::kHelpPrevious:
        if (page_ > 0) {
          --page_;
        } else {
          screen_.notice(kFirstHelpPage);
          screen_.read_key();
        }
        break;
      case command::kHelpLastError:
        if (const std::optional<std::string> none = no_error_help(screen_.state())) {
          screen_.notice(*none);
          // Either branch waits for one key, since a failed `open` has already put up its own
          // notice; without the wait, `draw` would follow at once.
          screen_.read_key();
        } else if (!open(error_help_key(screen_.state().last_error))) {
          screen_.read_key();
        }
        break;
      default:
        for (const CommandItem& item : menu.commands) {
          if (item.id == menu.current_id && !item.help_key.empty() && !open(item.help_key)) screen_.read_key();
        }
        break;
    }
    draw();
    return HandlerResult::kStay;
  }

 private:
  Screen& screen_;
  // `topic_` points into this file, so the file must outlive the visit.
  const HelpFile& file_;
  const HelpTopic* topic_ = nullptr;
  std::size_t page_ = 0;
};

void wait_on_notice(Screen& screen) {
  screen.hide_cursor();
  screen.read_key();
}

}  // namespace

void show_help(Screen& screen, std::string_view key) {
  MenuState& state = screen.state();
  const HelpPlace& place = state.help;
  // Without a help menu there is nothing to run, and `place.menu` is dereferenced below.
  if (state.in_help || place.menu == nullptr) return;
  if (key.empty()) {
    screen.notice("No help for this item");
    return wait_on_notice(screen);
  }
  const std::optional<HelpFile> file = HelpFile::load(screen.platform(), place.file_path);
  if (!file) {
    screen.notice("Help file not found: " + place.file_path);
    return wait_on_notice(screen);
  }
  HelpVisit visit(screen, *file);
  if (!visit.open(key)) return wait_on_notice(screen);

  // Both areas are copied before anything is drawn over them; a window that could not be opened is
  // simply not restored.
  std::unique_ptr<Window> under = screen.open_window(place.row, place.column, place.lines, place.columns);
  if (under) screen.copy_window(*under);
  std::unique_ptr<Window> menu_rows = screen.open_window(place.menu->row, 0, place.menu->lines, screen.columns());
  if (menu_rows) screen.copy_window(*menu_rows);
  // Set only after the early returns above, none of which could clear it again.
  state.in_help = true;
  visit.draw();
  {
    // The callback refers to `visit`, and the inner block limits its holder's life to the run of
    // the menu.
    const RedrawAfterResize help(state, [&visit] { visit.draw(); });
    run_menu(screen, *place.menu, visit, &HelpVisit::handle);
  }
  state.in_help = false;
  // After a resize the saved pictures are of the old layout: the help area
  // is cleared instead, and the menus draw themselves at their new rows.
  if (under && !screen.show_window(*under)) screen.clear_area(place.row, place.column, place.lines, place.columns);
  if (menu_rows) screen.show_window(*menu_rows);
}

void show_error_help(Screen& screen) {
  if (const std::optional<std::string> none = no_error_help(screen.state())) {
    screen.notice(*none);
    return wait_on_notice(screen);
  }
  // The key cannot be empty here, because `no_error_help` has already answered that case.
  show_help(screen, error_help_key(screen.state().last_error));
}

}  // namespace bk
