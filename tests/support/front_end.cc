/*
 * Forks a child that keeps rewriting log-in fields in a user file, each record under its own lock,
 * and reports what it wrote. Closing the parent's end of one pipe ends the child's loop; the child
 * then sends its count and the last fields of each slot as text through the other. stop collects
 * that text, reaps the child and parses it, and the destructor relies on it too.
 */
#include "support/front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace bk::test {
namespace {

// Record n starts at 176 + 208 * n, so record 2 is at byte 592.
constexpr off_t kHeader = 176, kRecord = 208;

bool lock(int fd, short type, off_t offset) {
  struct flock l = {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = offset;
  l.l_len = kRecord;
  return fcntl(fd, F_SETLK, &l) == 0;
}

// Stores the low byte first: 0x01020304 becomes 04 03 02 01.
void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

[[noreturn]] void run(const std::string& path, const std::vector<std::uint32_t>& slots, int stop, int results) {
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) _exit(2);
  std::map<std::uint32_t, LoginFields> last;
  long writes = 0;
  for (std::uint32_t round = 1;; ++round) {
    struct pollfd p = {stop, POLLIN, 0};
    // A hangup is reported even though only POLLIN was asked for. Looking only between rounds
    // means the child never stops with a record half done or locked.
    if (poll(&p, 1, 0) > 0) break;  // the test closed its end
    const std::uint32_t slot = slots[round % slots.size()];
    const off_t offset = kHeader + kRecord * slot;
    while (!lock(fd, F_WRLCK, offset)) usleep(200);  // a workstation retries
    unsigned char record[kRecord];
    // The whole record is read under the lock and written back, so bytes 4 to 79 keep what others
    // stored there.
    if (pread(fd, record, kRecord, offset) != kRecord) _exit(3);
    const LoginFields fields{round, "W:\\LOGIN" + std::to_string(round)};
    put32(record, fields.login_time);
    // Clears the old name first, so that a shorter one leaves no tail behind.
    std::fill(record + 80, record + kRecord, 0);
    std::copy(fields.login_file.begin(), fields.login_file.end(), record + 80);
    if (pwrite(fd, record, kRecord, offset) != kRecord) _exit(4);
    lock(fd, F_UNLCK, offset);
    last[slot] = fields;
    ++writes;
    usleep(50);  // a workstation's pace, not a tight loop
  }
  std::ostringstream out;
  out << writes << "\n";
  for (const auto& [slot, fields] : last) out << slot << " " << fields.login_time << " " << fields.login_file << "\n";
  const std::string text = out.str();
  (void)!::write(results, text.data(), text.size());
  _exit(0);
}

}  // namespace

FrontEnd::FrontEnd(const std::string& user_file, std::vector<std::uint32_t> slots) {
  int stop[2], results[2];
  if (pipe(stop) != 0 || pipe(results) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(stop[1]);
    ::close(results[0]);
    // Never returns, so the child cannot run on into the parent's code. It has closed its copy of
    // the stop pipe's write end, without which the parent's close would go unnoticed.
    run(user_file, slots, stop[0], results[1]);
  }
  ::close(stop[0]);
  ::close(results[1]);
  stop_ = stop[1];
  results_ = results[0];
}

std::map<std::uint32_t, LoginFields> FrontEnd::stop(long* writes) {
  std::map<std::uint32_t, LoginFields> last;
  // A second call, such as the destructor's after an explicit stop, returns an empty map and
  // leaves `writes` untouched.
  if (pid_ < 0) return last;
  ::close(stop_);
  std::string text;
  char buffer[4096];
  // Read to the end before waiting, or a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = ::read(results_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(results_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  std::istringstream in(text);
  long count = 0;
  in >> count;
  if (writes != nullptr) *writes = count;
  std::uint32_t slot;
  LoginFields fields;
  while (in >> slot >> fields.login_time >> fields.login_file) last[slot] = fields;
  return last;
}

FrontEnd::~FrontEnd() { stop(); }

}  // namespace bk::test
