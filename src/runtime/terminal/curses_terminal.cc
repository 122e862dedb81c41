#include "runtime/terminal/curses_terminal.h"

// The wide interface: a cell's character goes out in the terminal's own
// encoding, whatever the locale says that is.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal/key_sequences.h"
#include "runtime/text/code_page.h"

namespace bk {
namespace {

volatile sig_atomic_t g_termination = 0;

void on_termination(int) { g_termination = 1; }

// Colour pair per attribute, 1-based as curses wants them.
short pair_of(Attr attr) { return static_cast<short>(static_cast<int>(attr) + 1); }

// What a cell shows where the terminal cannot show a byte's character (or
// the byte is a control): one cell, in every terminal.
constexpr wchar_t kSubstitute = L'?';

// Whether the terminal, in the encoding its locale names, shows `c` in one cell.
bool shows(wchar_t c) {
  std::array<char, 16> bytes{};  // MB_LEN_MAX is at most 16 everywhere
  std::mbstate_t state{};
  return std::wcrtomb(bytes.data(), c, &state) != static_cast<std::size_t>(-1) &&
         std::iswprint(static_cast<wint_t>(c)) && wcwidth(c) == 1;
}

}  // namespace

struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  termios modes = {};  // the terminal's modes before curses changed them
  CellBuffer shown;
  bool colour = false;
  bool ended = false;
  const CodePage* code_page = nullptr;
  bool utf8 = false;                  // the terminal's encoding is UTF-8
  std::array<wchar_t, 256> glyphs{};  // what each byte shows as

  // A typed character of the terminal's encoding as the code page's byte;
  // none when the code page lacks it.
  std::optional<char> byte_of(char32_t c) const {
    const std::optional<std::uint8_t> byte = code_page->byte_of(c);
    if (!byte || *byte < 0x20 || *byte == 0x7F) return std::nullopt;
    return static_cast<char>(*byte);
  }
  // The rest of a character whose first byte `lead` (0x80 or above) was
  // read: its byte in the code page, or none (refused).
  std::optional<char> typed(int lead) const;
};

std::optional<char> CursesTerminal::State::typed(int lead) const {
  std::string bytes(1, static_cast<char>(lead));
  if (!utf8) {
    // An 8-bit terminal: the byte is a character of its locale's encoding.
    wchar_t c = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&c, bytes.data(), 1, &state) != 1) return std::nullopt;
    return byte_of(static_cast<char32_t>(c));
  }
  // The continuation bytes came with the lead: they are read without waiting.
  nodelay(stdscr, TRUE);
  Utf8Character c = decode_utf8(bytes);
  while (c.length == 0 && !c.complete && bytes.size() < 4) {
    const int next = getch();
    if (next == ERR) break;
    bytes += static_cast<char>(next);
    c = decode_utf8(bytes);
  }
  nodelay(stdscr, FALSE);
  if (c.length == 0) return std::nullopt;
  return byte_of(c.character);
}

void catch_termination_signals() {
  struct sigaction action = {};
  action.sa_handler = on_termination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns and sees the request
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

std::unique_ptr<CursesTerminal> CursesTerminal::start(int min_rows, int min_columns, std::string& why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "no terminal: standard input and output must be one";
    return nullptr;
  }
  termios modes = {};
  // The terminal's own encoding, from the locale, for what is drawn and typed.
  std::setlocale(LC_CTYPE, "");
  const char* type = std::getenv("TERM");
  const std::string term = type != nullptr && *type != '\0' ? type : "(none)";
  SCREEN* screen = tcgetattr(STDIN_FILENO, &modes) == 0 ? newterm(nullptr, stdout, stdin) : nullptr;
  if (screen == nullptr) {
    why = "the terminal of type " + term + " cannot be started";
    return nullptr;
  }
  set_term(screen);
  // A terminal that cannot place the cursor or clear the screen (TERM=dumb)
  // would run the menus blind.
  const auto capable = [](const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // terminfo's mark for a name that is no string capability is (char*)-1.
    return value != nullptr && value != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  };
  if (LINES < min_rows || COLS < min_columns || !capable("cup") || !capable("clear")) {
    why = !capable("cup") || !capable("clear")
              ? "the terminal type " + term + " cannot place the cursor or clear the screen"
              : "the terminal is " + std::to_string(COLS) + "x" + std::to_string(LINES) + ", smaller than " +
                    std::to_string(min_columns) + "x" + std::to_string(min_rows);
    endwin();
    delscreen(screen);
    return nullptr;
  }
  std::unique_ptr<CursesTerminal> terminal(new CursesTerminal());
  terminal->state_ = std::make_unique<State>();
  State& state = *terminal->state_;
  state.screen = screen;
  state.modes = modes;
  state.code_page = &installation_code_page();
  state.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  for (std::size_t byte = 0; byte < state.glyphs.size(); ++byte) {
    const auto c = static_cast<wchar_t>(state.code_page->character(static_cast<std::uint8_t>(byte)));
    state.glyphs[byte] = byte >= 0x20 && byte != 0x7F && shows(c) ? c : kSubstitute;
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);  // Esc answers at once; Alt-letter arrives as Esc and the letter
  terminal->state_->shown.resize(LINES, COLS);
  clear();
  return terminal;
}

CursesTerminal::~CursesTerminal() { end(); }

void CursesTerminal::end() {
  if (!state_ || state_->ended) return;
  state_->ended = true;
  curs_set(1);
  endwin();
  delscreen(state_->screen);
  std::fflush(stdout);
}

void CursesTerminal::release() {
  if (!state_ || state_->ended) return;
  state_->ended = true;
  curs_set(1);
  keypad(stdscr, FALSE);
  std::fflush(stdout);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state_->modes);
}

void CursesTerminal::set_colours(ColourSet set, bool chosen) {
  const char* no_color = std::getenv("NO_COLOR");
  const bool no_color_asked = no_color != nullptr && no_color[0] != '\0';
  state_->colour = set != ColourSet::kMonochrome && has_colors() && (chosen || !no_color_asked);
  if (!state_->colour) return;
  start_color();
  use_default_colors();
  const bool blue = set == ColourSet::kBlue;
  const short back = blue ? COLOR_BLUE : -1;
  init_pair(pair_of(Attr::kNormal), blue ? COLOR_WHITE : -1, back);
  init_pair(pair_of(Attr::kHighlight), COLOR_YELLOW, back);
  init_pair(pair_of(Attr::kSelected), COLOR_BLACK, COLOR_CYAN);
  init_pair(pair_of(Attr::kField), blue ? COLOR_WHITE : COLOR_CYAN, back);
  init_pair(pair_of(Attr::kActiveField), COLOR_BLACK, COLOR_WHITE);
  init_pair(pair_of(Attr::kBorder), COLOR_CYAN, back);
  bkgd(COLOR_PAIR(pair_of(Attr::kNormal)));
}

int CursesTerminal::rows() const { return LINES; }
int CursesTerminal::columns() const { return COLS; }

void CursesTerminal::draw(const CellBuffer& screen, const Cursor& cursor) {
  CellBuffer& shown = state_->shown;
  if (shown.rows() != screen.rows() || shown.columns() != screen.columns()) {
    shown = CellBuffer(screen.rows(), screen.columns());
    clear();
    for (int r = 0; r < shown.rows(); ++r) shown.fill(r, 0, shown.columns(), '\0', Attr::kNormal);
  }
  for (int r = 0; r < screen.rows() && r < LINES; ++r) {
    for (int c = 0; c < screen.columns() && c < COLS; ++c) {
      const Cell& cell = screen.at(r, c);
      if (shown.at(r, c) == cell) continue;
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (state_->colour) {
        pair = pair_of(cell.attr);
        if (cell.attr == Attr::kHighlight) attrs |= A_BOLD;
      } else {
        switch (cell.attr) {
          case Attr::kNormal: break;
          case Attr::kHighlight: attrs = A_BOLD; break;
          case Attr::kSelected:
          case Attr::kActiveField: attrs = A_REVERSE; break;
          case Attr::kField: attrs = A_UNDERLINE; break;
          case Attr::kBorder: attrs = A_DIM; break;
        }
      }
      // One cell for each byte: its character in the code page.
      const std::array<wchar_t, 2> glyph = {state_->glyphs[static_cast<unsigned char>(cell.ch)], L'\0'};
      cchar_t shown_cell{};
      setcchar(&shown_cell, glyph.data(), attrs, pair, nullptr);
      mvadd_wch(r, c, &shown_cell);
      shown.put(r, c, std::string(1, cell.ch), cell.attr);
    }
  }
  attrset(A_NORMAL);
  curs_set(cursor.visible ? 1 : 0);
  move(cursor.row, cursor.column);
  refresh();
}

Key CursesTerminal::read_key() {
  // A terminal that has gone away answers every read at once with an error.
  for (int errors = 0; errors < 100;) {
    if (g_termination) return {KeyCode::kClosed, 0};
    const int ch = getch();
    if (ch == ERR) {
      ++errors;
      continue;
    }
    switch (ch) {
      case 27: {
        nodelay(stdscr, TRUE);
        const int next = getch();
        if (next == '[' || next == 'O') {
          // A key's escape sequence that the terminal description does not
          // know (Home or End under a mismatched TERM): it is no Esc, and
          // its bytes are no typing. Read to its final byte; the sequences
          // other terminals send for Home, End and F1 to F5 are those keys.
          std::string sequence(1, static_cast<char>(next));
          int byte = getch();
          if (next == '[' && byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
            sequence += '[';
            byte = getch();
          }
          while (next == '[' && byte != ERR && byte >= 0x20 && byte <= 0x3F) {
            sequence += static_cast<char>(byte);
            byte = getch();
          }
          if (byte != ERR) sequence += static_cast<char>(byte);
          nodelay(stdscr, FALSE);
          return {key_of_sequence(sequence), 0};
        }
        nodelay(stdscr, FALSE);
        if (next == 'h' || next == 'H') return {KeyCode::kHelp, 0};
        if (next == 'e' || next == 'E') return {KeyCode::kErrorHelp, 0};
        if (next != ERR) ungetch(next);
        return {KeyCode::kEscape, 0};
      }
      case '\n':
      case '\r':
      case KEY_ENTER: return {KeyCode::kEnter, 0};
      case '\t': return {KeyCode::kTab, 0};
      case KEY_BTAB: return {KeyCode::kBackTab, 0};
      case KEY_UP: return {KeyCode::kUp, 0};
      case KEY_DOWN: return {KeyCode::kDown, 0};
      case KEY_LEFT: return {KeyCode::kLeft, 0};
      case KEY_RIGHT: return {KeyCode::kRight, 0};
      case KEY_HOME: return {KeyCode::kHome, 0};
      case KEY_END: return {KeyCode::kEnd, 0};
      case KEY_PPAGE: return {KeyCode::kPageUp, 0};
      case KEY_NPAGE: return {KeyCode::kPageDown, 0};
      case KEY_BACKSPACE:
      case 127:
      case 8: return {KeyCode::kBackspace, 0};
      case KEY_DC: return {KeyCode::kDelete, 0};
      case 0x15: return {KeyCode::kClearText, 0};    // Ctrl-U
      case 0x0B: return {KeyCode::kDeleteToEnd, 0};  // Ctrl-K
      case KEY_IC: return {KeyCode::kInsert, 0};
      case KEY_F(1): return {KeyCode::kHelp, 0};
      case KEY_F(2): return {KeyCode::kPick, 0};
      case KEY_RESIZE: return {KeyCode::kResize, 0};
      default:
        if (ch >= 0x20 && ch < 0x7F) return Key::character(static_cast<char>(ch));
        if (ch >= 0x80 && ch <= 0xFF) {
          if (const std::optional<char> byte = state_->typed(ch)) return Key::character(*byte);
          beep();  // a character that the code page lacks: refused
        }
        return {KeyCode::kOther, 0};
    }
  }
  return {KeyCode::kClosed, 0};
}

}  // namespace bk
