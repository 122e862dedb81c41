// Opens USER NAMES, LOG OUTS or STYLES on the files of DIRECTORY
// (tarnwel3.ini, styles.twx) as the menus do, and when the list is shown
// (the first key is read) prints how far the process's peak memory grew
// while it opened, the size of the records of the file it edits, and for
// the user editors the bytes of the lines their list shows:
//   editor_memory user-names|log-outs|styles DIRECTORY
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "menu_session.h"
#include "runtime/drive/file.h"
#include "runtime/drive/local_times.h"
#include "runtime/text/coding.h"
#include "styles/styles_editor.h"
#include "styles/styles_file_format.h"
#include "users/log_outs.h"
#include "users/user_file.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"
#include "users/user_names.h"

namespace {

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
long status_kib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = -1;
  while (status >> key) {
    if (key == name + ":") {
      status >> value;
      return value;
    }
  }
  return -1;
}

// The bytes of the records of the user file or the styles file, or -1.
long records_kib(const std::string& directory, bool styles) {
  bk::File file = bk::File::open(bk::system_platform(), directory + (styles ? "/styles.twx" : "/tarnwel3.ini"),
                                 bk::OpenMode::kRead);
  if (!file.is_open()) return -1;
  if (!styles) return static_cast<long>(bk::user_record_count(file.length()) * bk::kUserRecordSize / 1024);
  bk::StylesHeaderBytes header{};
  if (!file.read_fully(header).whole(header.size())) return -1;
  return static_cast<long>(bk::decode_styles_header(header).style_count * bk::kStyleRecordSize / 1024);
}

// The bytes of the lines that USER NAMES (its names) or LOG OUTS (its
// lines, at 80 columns) offers for the user file of `directory`, or -1.
long shown_kib(const std::string& directory, bool log_outs) {
  bk::File file = bk::File::open(bk::system_platform(), directory + "/tarnwel3.ini", bk::OpenMode::kRead);
  if (!file.is_open()) return -1;
  bk::LocalTimes local_times(bk::system_platform());
  std::size_t bytes = 0;
  namespace r = bk::user_record_layout;
  const bk::ReadResult read =
      bk::for_each_record(file, [&](std::uint32_t, std::span<const std::uint8_t, bk::kUserRecordSize> record) {
        const std::string_view name = bk::field_text(record, r::kNameOffset, r::kNameSize - 1);
        if (!log_outs) {
          bytes += name.size();
        } else if (bk::bytes_show_log_in(record)) {
          bytes += bk::logout_line({.name = name,
                                    .login_file = bk::field_text(record, r::kLoginFileOffset, r::kLoginFileSize),
                                    .login = local_times.at(bk::get_u32(record, r::kLoginTimeOffset))},
                                   80)
                       .size();
        }
      });
  return read.failed() ? -1 : static_cast<long>(bytes / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: editor_memory user-names|log-outs|styles DIRECTORY\n");
    return 2;
  }
  const std::string which = argv[1], directory = argv[2];
  bk::MenuSession session;
  bk::UserFile user_file(bk::system_platform(), directory + "/tarnwel3.ini");
  long shown_peak = -1;
  session.terminal.then([&] { shown_peak = status_kib("VmHWM"); });
  session.terminal.press(bk::KeyCode::kEscape);
  const long before = status_kib("VmRSS");
  if (which == "user-names") {
    bk::run_user_names(session.context, user_file);
  } else if (which == "log-outs") {
    bk::run_log_outs(session.context, user_file);
  } else if (which == "styles") {
    bk::run_styles(session.context, directory);
  } else {
    std::fprintf(stderr, "editor_memory: no editor '%s'\n", argv[1]);
    return 2;
  }
  if (shown_peak < 0 || before < 0) {
    std::fprintf(stderr, "editor_memory: the list was never shown\n");
    return 1;
  }
  std::printf("grown_kib %ld\nrecords_kib %ld\n", shown_peak - before, records_kib(directory, which == "styles"));
  if (which != "styles") std::printf("shown_kib %ld\n", shown_kib(directory, which == "log-outs"));
  return 0;
}
