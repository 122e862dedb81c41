// The trail of changes, read where the system log would read it: the
// program runs in a private mount namespace whose /dev/log is this test's
// own socket, so each line it sends arrives here.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

class TrailTest : public ProgramTest {
 protected:
  void SetUp() override {
    socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir_.file("log.sock");
    ASSERT_LT(path.size(), sizeof address.sun_path) << "the test directory's path is too long for a socket";
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The namespace, or the reason this machine has none.
    const ProcessResult probe = in_namespace({"-V"});
    if (probe.status != 0) GTEST_SKIP() << "no private mount namespace here: " << probe.err;
    (void)lines();
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
  }

  // The program with `args`, its /dev/log this test's socket.
  ProcessResult in_namespace(const std::vector<std::string>& args, const std::string& input = "") {
    ProcessOptions options = program({});
    options.program = "/usr/bin/unshare";
    options.argv0 = "unshare";
    options.environment.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
    options.args = {"-m",
                    "--propagation",
                    "private",
                    "sh",
                    "-c",
                    "mount -t tmpfs tmpfs /dev && touch /dev/log && mount --bind \"$0\" /dev/log && exec \"$@\"",
                    dir_.file("log.sock"),
                    BKADMIN_PATH};
    options.args.insert(options.args.end(), args.begin(), args.end());
    return run_process(options, input);
  }
  // The lines that arrived since the last call.
  std::vector<std::string> lines() {
    std::vector<std::string> got;
    std::vector<char> buffer(8192);
    for (;;) {
      const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
      if (n <= 0) return got;
      got.emplace_back(buffer.data(), static_cast<std::size_t>(n));
      seen_.push_back(got.back());
    }
  }
  // A line as it arrives: priority, time, "bkadmin[PID]: ", the text, who.
  static std::string text_of(const std::string& line, int priority) {
    const std::string head = "<" + std::to_string(priority) + ">";
    if (line.rfind(head, 0) != 0) return "wrong priority: " + line;
    const auto at = line.find(" bkadmin[");
    const auto colon = line.find("]: ", at);
    if (at == std::string::npos || colon == std::string::npos) return "no ident: " + line;
    return line.substr(colon + 3);
  }

  int socket_ = -1;
  std::vector<std::string> seen_;  // every line that arrived
};

constexpr int kUsers = 10 * 8 + 5;     // LOG_AUTHPRIV | LOG_NOTICE
constexpr int kDataFiles = 1 * 8 + 5;  // LOG_USER | LOG_NOTICE

// One line for each change, with who made it, and never a password.
TEST_F(TrailTest, EachChangeIsOneLineWithoutAPassword) {
  const std::string who = " (uid " + std::to_string(getuid()) + ", terminal none)";
  const std::string specs = dir_.file("specs");
  fs::create_directory(specs);
  const std::string file = dir_.file("tarnwel3.ini");
  const std::string in = " in " + file + who;
  const std::vector<std::string> secrets = {"Sup3rSecret", "Car0lSecret", "B0bSecret"};
  write_bytes(dir_.file("bob.log"), {1});
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> expected;  // the texts, in order
  } steps[] = {
      {{"-creat", "SN-1", "Site", "4", specs, dir_.path()}, "", {"user file created: " + file + who}},
      {{"-chpwd", "super"}, "Sup3rSecret\nSup3rSecret\n", {"password changed: 'super'" + in}},
      {{"-useradd", "carol"}, "Sup3rSecret\nCar0lSecret\nCar0lSecret\n", {"user added: 'carol'" + in}},
      {{"-useradd", "bob"}, "Sup3rSecret\nB0bSecret\nB0bSecret\n", {"user added: 'bob'" + in}},
      {{"-setpwd", "carol"}, "Sup3rSecret\nCar0lSecret\nCar0lSecret\n", {"password set: 'carol'" + in}},
      {{"-resetsuper"},
       "Sup3rSecret\nSup3rSecret\n",
       {"password reset: 'super' in " + file + " by uid " + std::to_string(geteuid()) + who}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args.front());
    const ProcessResult r = in_namespace(step.args, step.input);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), step.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(text_of(got[i], kUsers), step.expected[i]);
  }
  // bob logs in at a workstation, then is logged out and deleted.
  auto bytes = read_bytes(file);
  for (int i = 0; i < 4; ++i) bytes.at(record_at(3) + i) = static_cast<std::uint8_t>(k1995 >> (8 * i));
  const std::string login_file = dir_.file("bob.log");
  std::copy(login_file.begin(), login_file.end(), bytes.begin() + record_at(3) + 80);
  write_bytes(file, bytes);
  ProcessResult r = in_namespace({"-logout", "bob"}, "Sup3rSecret\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(text_of(got[0], kUsers),
            "user logged out: 'bob' in " + file + ", log-in file '" + login_file + "' removed" + who);
  r = in_namespace({"-userdel", "bob"}, "Sup3rSecret\n");
  ASSERT_EQ(r.status, 0) << r.err;
  got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(text_of(got[0], kUsers), "user deleted: 'bob'" + in);

  // -repair: one line for each mend, in the trail of the file it mended.
  bytes = read_bytes(file);
  bytes[173] = 9;
  write_bytes(file, bytes);
  write_bytes(specs + "/a.lib", spec_library_bytes({{.name = "one", .data = pattern(5, 1)}}, 5));
  write_bytes(specs + "/a.lib.q1w2e3.tmp", {1});
  r = in_namespace({"-repair"}, "Sup3rSecret\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(text_of(got[0], kUsers), "repair: " + file +
                                         ": mended: the header counted 9 users logged in, now 0, the records that "
                                         "show a log-in" +
                                         who);
  EXPECT_EQ(text_of(got[1], kDataFiles), "repair: " + specs +
                                             "/a.lib.q1w2e3.tmp: mended: removed, left by a save of a.lib that did "
                                             "not finish" +
                                             who);
  // What only reads says nothing.
  EXPECT_EQ(in_namespace({"-verify"}).status, 0);
  EXPECT_EQ(in_namespace({"-ulist"}, "Sup3rSecret\n").status, 0);
  EXPECT_EQ(lines(), std::vector<std::string>{});
  for (const std::string& line : seen_) {
    for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace bk::test
