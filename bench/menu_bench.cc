// Keys against the in-memory terminal: paging and prefix jumps in a pick
// list of 100 and of 65 535 names, and typing into a form with every kind
// of field. Each key is handled, drawn and sent to the terminal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <filesystem>
#include <optional>

#include "menu_session.h"
#include "runtime/drive/file.h"
#include "runtime/terminal/memory_terminal.h"
#include "styles/styles_editor.h"
#include "ui/field_binding.h"
#include "ui/menu_definitions.h"
#include "ui/menu_runner.h"
#include "ui/pick_list.h"
#include "user_file_maker.h"
#include "users/log_outs.h"
#include "users/user_file.h"
#include "users/user_names.h"

namespace bk {
namespace {

// "name00042": five digits, so the names sort in number order.
std::string name_of(std::size_t i) {
  std::string digits = std::to_string(i);
  return "name" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

// A styles file of `count` styles named by name_of, without blocks.
std::vector<std::uint8_t> styles_file_of(std::size_t count) {
  std::vector<std::uint8_t> bytes(kStylesHeaderSize + count * kStyleRecordSize);
  const StylesFileHeader header{static_cast<std::uint32_t>(kStylesHeaderSize), static_cast<std::uint16_t>(count), 0};
  const StylesHeaderBytes header_bytes = encode_styles_header(header);
  std::copy(header_bytes.begin(), header_bytes.end(), bytes.begin());
  for (std::size_t i = 0; i < count; ++i) {
    StyleEntry entry;
    entry.name = name_of(i);
    encode_style_record(entry, kStylesHeaderSize,
                        std::span<std::uint8_t, kStyleRecordSize>(
                            bytes.data() + kStylesHeaderSize + i * kStyleRecordSize, kStyleRecordSize));
  }
  return bytes;
}

bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  File out = File::create(system_platform(), path);
  return out.write_fully(bytes) == bytes.size() && out.close();
}

std::vector<std::string> make_names(std::size_t n) {
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) names.push_back(name_of(i));
  return names;
}

struct PickBench {
  explicit PickBench(std::size_t count) : names(make_names(count)) {
    init_field_value(value, text, 24);
    value.window_rows = 21;
    value.window_columns = 80;
  }
  void key(const Key& key, benchmark::State& state) {
    std::optional<std::size_t> picked;
    list.handle(key, &picked);
    list.draw();
    screen.present();
    rows_drawn += terminal.last_rows_drawn();
    ++keys;
    (void)state;
  }

  MemoryTerminal terminal{25, 80};
  MenuState menu_state;
  Screen screen{terminal, bk::system_platform(), menu_state};
  std::vector<std::string> names;
  std::string text;
  FieldValue value;
  MenuDef menu = [] {
    MenuDef m{};
    m.row = 21;
    return m;
  }();
  NameVector listed{names};
  PickList list{screen, listed, value, menu, "Select"};
  long keys = 0;
  long rows_drawn = 0;
};

void report(benchmark::State& state, const PickBench& bench) {
  state.counters["rows_drawn_per_key"] = static_cast<double>(bench.rows_drawn) / static_cast<double>(bench.keys);
  state.SetItemsProcessed(bench.keys);
}

void BM_PickPageDown(benchmark::State& state) {
  PickBench bench(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (bench.list.selected() + 1 >= bench.names.size()) {
      bench.key({KeyCode::kHome, 0}, state);
    } else {
      bench.key({KeyCode::kPageDown, 0}, state);
    }
  }
  report(state, bench);
}
BENCHMARK(BM_PickPageDown)->Arg(100)->Arg(65535);

void BM_PickPrefixJump(benchmark::State& state) {
  PickBench bench(static_cast<std::size_t>(state.range(0)));
  // The prefix of the last name: every key searches the list from its start.
  const std::string prefix = name_of(static_cast<std::size_t>(state.range(0) - 1));
  std::size_t at = 0;
  for (auto _ : state) {
    if (at == prefix.size()) {
      bench.key({KeyCode::kHome, 0}, state);  // clears the typed prefix
      at = 0;
    } else {
      bench.key(Key::character(prefix[at++]), state);
    }
  }
  report(state, bench);
}
BENCHMARK(BM_PickPrefixJump)->Arg(100)->Arg(65535);

void BM_FormTyping(benchmark::State& state) {
  MemoryTerminal terminal{25, 80};
  MenuState menu_state;
  Screen screen{terminal, bk::system_platform(), menu_state};
  MenuSet menus = make_menus();
  place_menus(menus, 25);
  std::string category, minimum, maximum, name;
  const std::vector<std::string> categories = {"USERDEFINED", "DATE"};
  long keys = 0;
  long rows_drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A long run of keys in one visit: to the NAME field, then typing and
    // rubbing out in turn.
    terminal.press(KeyCode::kTab, 4);
    for (int i = 0; i < 1000; ++i) {
      terminal.type("x");
      terminal.then([&] { rows_drawn += terminal.last_rows_drawn(); });
      terminal.press(KeyCode::kBackspace);
    }
    terminal.press(KeyCode::kEscape);
    state.ResumeTiming();
    run_menu(screen, menus.style_edit, [&](MenuDef& m, MenuEvent event, bool) {
      if (event == MenuEvent::kStart) {
        bind_list_pick(m, field::kCategory, menus.value(2), category, 24, categories, {});
        bind_text_field(m, field::kMinLength, menus.value(3), minimum, 3);
        bind_text_field(m, field::kMaxLength, menus.value(4), maximum, 3);
        bind_text_field(m, field::kStyleName, menus.value(1), name, 24);
      }
      return HandlerResult::kEnd;
    });
    keys += 2005;
  }
  state.counters["rows_drawn_per_char"] = static_cast<double>(rows_drawn) / (static_cast<double>(keys) / 2.0);
  state.SetItemsProcessed(keys);
}
BENCHMARK(BM_FormTyping);

// A STYLES visit over 65 535 styles: each iteration runs the STYLES menu
// once with an ORDER that moves the first style after the last, then leaves
// without saving. The table's search and move are the only work that
// grows with it.
void BM_StylesOrderFirstAfterLast(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  char directory[] = "/tmp/bkadmin-styles-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  if (!write_bytes(std::string(directory) + "/styles.twx", styles_file_of(count))) {
    state.SkipWithError("cannot write the styles file");
    return;
  }
  MenuSession session;
  MemoryTerminal& terminal = session.terminal;
  MenuContext& context = session.context;
  std::optional<StylesVisit> visit = StylesVisit::open(system_platform(), directory, context.report);
  if (!visit) {
    state.SkipWithError("cannot open the styles file");
    return;
  }
  long keys = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string first = visit->entries.front().name;
    const std::string last = visit->entries.back().name;
    terminal.press(KeyCode::kHome);
    terminal.press(KeyCode::kRight);
    terminal.press(KeyCode::kEnter);
    terminal.press(KeyCode::kEnd);
    terminal.press(KeyCode::kBackspace, 24);
    terminal.type(first);
    terminal.press(KeyCode::kTab);
    terminal.type("A");
    terminal.press(KeyCode::kTab);
    terminal.type(last);
    terminal.press(KeyCode::kEnter);
    terminal.press(KeyCode::kEscape);
    terminal.type("Y");
    keys += 3 + 1 + 24 + static_cast<long>(first.size()) + 3 + static_cast<long>(last.size()) + 3;
    state.ResumeTiming();
    StylesEditor editor(context, *visit);
    run_menu(session.screen, session.menus.styles, editor, &StylesEditor::styles_menu_handler);
  }
  state.counters["keys_per_move"] = static_cast<double>(keys) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(keys);
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_StylesOrderFirstAfterLast)->Arg(65535)->Unit(benchmark::kMillisecond);

// Opening the file pick of LIBRARY NAME over 20 000 *.lib files (and a
// few others): the directory read, the pattern and the sort.
void BM_FilePickOf20000Libraries(benchmark::State& state) {
  char directory[] = "/tmp/bkadmin-pick-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  constexpr int kFiles = 20000;
  for (int i = 0; i < kFiles + 100; ++i) {
    const std::string name =
        std::string(directory) + "/" + name_of(static_cast<std::size_t>(i)) + (i < kFiles ? ".lib" : ".txt");
    File::create(system_platform(), name);
  }
  const std::string back = system_platform().current_directory();
  if (system_platform().change_directory(directory) != 0) return;
  MemoryTerminal terminal{25, 80};
  MenuState menu_state;
  Screen screen{terminal, system_platform(), menu_state};
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<std::string> names = matching_files(screen, "*.lib");
    found = names.size();
    benchmark::DoNotOptimize(names.data());
  }
  (void)system_platform().change_directory(back);
  std::filesystem::remove_all(directory);
  state.counters["entries"] = static_cast<double>(found);
  // Seconds per entry listed.
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FilePickOf20000Libraries)->Unit(benchmark::kMillisecond);

}  // namespace
// Opening an editor of a large file: the file read, the list made and its
// first page drawn, up to the first key. USER NAMES and LOG OUTS over
// 32 767 users (all logged in), STYLES over 65 535 styles.
enum class Opened { kUserNames, kLogOuts, kStyles };

void BM_EditorOpened(benchmark::State& state) {
  const auto which = static_cast<Opened>(state.range(0));
  char directory[] = "/tmp/bkadmin-open-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string user_path = std::string(directory) + "/tarnwel3.ini";
  {
    const std::vector<std::uint8_t> users = make_user_file_bytes(32767, true);
    if (!write_bytes(user_path, users) || !write_bytes(std::string(directory) + "/styles.twx", styles_file_of(65535))) {
      state.SkipWithError("cannot write the files");
      return;
    }
  }
  MenuSession session;
  MemoryTerminal& terminal = session.terminal;
  MenuContext& context = session.context;
  UserFile user_file(system_platform(), user_path);
  // Timed from the call until the first key is read: the list is shown
  // then; leaving it is not part of the figure.
  for (auto _ : state) {
    std::chrono::steady_clock::time_point shown;
    terminal.then([&] { shown = std::chrono::steady_clock::now(); });
    terminal.press(KeyCode::kEscape);
    const auto started = std::chrono::steady_clock::now();
    switch (which) {
      case Opened::kUserNames: run_user_names(context, user_file); break;
      case Opened::kLogOuts: run_log_outs(context, user_file); break;
      case Opened::kStyles: run_styles(context, directory); break;
    }
    terminal.clear_script();
    state.SetIterationTime(std::chrono::duration<double>(shown - started).count());
  }
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_EditorOpened)
    ->ArgName("editor")
    ->Arg(static_cast<int>(Opened::kUserNames))
    ->Arg(static_cast<int>(Opened::kLogOuts))
    ->Arg(static_cast<int>(Opened::kStyles))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace bk

BENCHMARK_MAIN();
