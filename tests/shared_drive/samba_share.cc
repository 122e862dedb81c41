/*
 * Builds a private SMB server and its clients from programs installed on the machine. The
 * constructor writes the server's configuration, adds one account, starts smbd in a new network
 * namespace, then starts the clients one by one inside that namespace. The steps depend on each
 * other: the account needs the configuration, and the clients need the generated password and the
 * server's process id. The first step that fails leaves its reason in failure_ and ends the setup;
 * the destructor copes with whatever had been started by then.
 */
#include "shared_drive/samba_share.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "shared_drive/lock_fs_drive.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace bk::test {
namespace {

// Takes the first executable match in this fixed order, without consulting PATH; an empty result
// means not found.
std::string program(const std::string& name) {
  for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
    const std::string path = dir + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// A password for this one server, which lives only as long as the test.
std::string fresh_password() {
  std::random_device random;
  std::ostringstream text;
  // Hex digits only, so the password can stand between quotes in the client configuration without
  // escaping.
  for (int i = 0; i < 4; ++i) text << std::hex << random();
  return text.str();
}

void write_text(const std::string& path, const std::string& text, mode_t mode) {
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the mode is set.
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

// Gives the first line without its newline, or an empty string when the file is missing or still
// empty; the wait for the server's process id relies on that.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

std::string SambaShare::unavailable() {
  if (geteuid() != 0) return "the SMB share needs root (a network namespace of its own)";
  for (const char* name : {"smbd", "smbpasswd", "smbnetfs", "unshare", "nsenter", "ip"}) {
    if (program(name).empty()) return std::string(name) + " is not installed";
  }
  if (const std::string why = LockFsDrive::unavailable(); !why.empty()) return why;
  // Being root is not enough where a container forbids new namespaces, so one is really made,
  // around a command that does nothing.
  ProcessOptions probe;
  probe.program = program("unshare");
  probe.argv0 = "unshare";
  probe.args = {"-n", "/bin/true"};
  if (run_process(probe).status != 0) return "network namespaces cannot be made here";
  return "";
}

SambaShare::SambaShare(const std::string& root, int workstations, const std::string& marker)
    : root_(root), server_(root + "/server") {
  // Parents stand before their children, since mkdir makes one level at a time.
  for (const char* dir : {"/server", "/samba", "/samba/private", "/samba/lock", "/samba/state", "/samba/cache",
                          "/samba/pid", "/samba/ncalrpc", "/client", "/client/.smb"}) {
    ::mkdir((root + dir).c_str(), 0700);
  }
  ::chmod(server_.c_str(), 0775);
  const std::string samba = root + "/samba", conf = samba + "/smb.conf";
  write_text(conf,
             "[global]\n"
             "  workgroup = WORKGROUP\n"
             "  server role = standalone server\n"
             "  interfaces = lo\n"
             "  bind interfaces only = yes\n"
             "  disable netbios = yes\n"
             "  smb ports = 445\n"
             "  private dir = " +
                 samba +
                 "/private\n"
                 "  lock directory = " +
                 samba +
                 "/lock\n"
                 "  state directory = " +
                 samba +
                 "/state\n"
                 "  cache directory = " +
                 samba +
                 "/cache\n"
                 "  pid directory = " +
                 samba +
                 "/pid\n"
                 "  ncalrpc dir = " +
                 samba +
                 "/ncalrpc\n"
                 "  log file = " +
                 samba +
                 "/log\n"
                 "  passdb backend = tdbsam:" +
                 samba +
                 "/private/passdb.tdb\n"
                 "  load printers = no\n"
                 "  printcap name = /dev/null\n"
                 "  disable spoolss = yes\n"
                 "[share]\n"
                 "  path = " +
                 server_ +
                 "\n"
                 "  read only = no\n",
             0600);
  const std::string password = fresh_password();
  ProcessOptions add_user;
  add_user.program = program("smbpasswd");
  add_user.argv0 = "smbpasswd";
  add_user.args = {"-c", conf, "-s", "-a", "root"};
  // With -s smbpasswd reads from standard input, and it wants the new password twice.
  if (const ProcessResult r = run_process(add_user, password + "\n" + password + "\n"); r.status != 0) {
    failure_ = "smbpasswd failed: " + r.err;
    return;
  }

  // The server in a namespace of its own: only loopback, only this test.
  const std::string pid_file = samba + "/server.pid";
  // The shell writes its own process id and then becomes smbd through exec, so the id in the file
  // stays that of the server. Loopback starts out down in a new namespace and is brought up before
  // smbd needs it. --kill-child ends the forked child when unshare itself dies.
  smbd_ = std::make_unique<Daemon>(
      std::vector<std::string>{program("unshare"), "-n", "--fork", "--kill-child", "/bin/sh", "-c",
                               "echo $$ > " + pid_file + " && " + program("ip") + " link set lo up && exec " +
                                   program("smbd") + " --foreground --no-process-group --debug-stdout -s " + conf},
      samba + "/smbd.out");
  if (!wait_while_running(*smbd_, [&] { return !read_text(pid_file).empty(); })) {
    failure_ = "smbd did not start: " + smbd_->log();
    return;
  }
  const std::string network = "--net=/proc/" + read_text(pid_file) + "/ns/net";

  const std::string client = root + "/client";
  write_text(client + "/.smb/smb.conf", "[global]\n  client min protocol = SMB2\n", 0600);
  const std::string client_conf = client + "/.smb/smbnetfs.conf";
  write_text(client_conf,
             "auth \"root\" \"" + password +
                 "\"\n"
                 "host 127.0.0.1 visible=true\n"
                 "smb_query_browsers \"false\"\n",
             0600);
  for (int i = 1; i <= workstations; ++i) {
    const std::string mount = root + "/ws" + std::to_string(i);
    ::mkdir(mount.c_str(), 0775);
    mounts_.push_back(mount);
    shares_.push_back(mount + "/127.0.0.1/share");
    clients_.push_back(std::make_unique<Daemon>(
        std::vector<std::string>{program("nsenter"), network, program("smbnetfs"), mount, "-f", "-o",
                                 "config=" + client_conf},
        mount + ".log", std::vector<std::string>{"HOME=" + client, "PATH=/usr/sbin:/usr/bin:/sbin:/bin"}));
    // The server may still be starting: the share shows once it answers.
    if (!wait_while_running(*clients_.back(),
                            [&] { return ::access((shares_.back() + "/" + marker).c_str(), F_OK) == 0; })) {
      // Either side may be the cause, so both logs go into the message.
      failure_ = "the share did not show at " + mount + ": " + clients_.back()->log() + smbd_->log();
      return;
    }
  }
}

SambaShare::~SambaShare() {
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    clients_[i]->stop();
    detach_mount(mounts_[i]);
  }
  // The server goes last, so the clients stop while it is still there; the pointer is null when
  // adding the account failed.
  if (smbd_) smbd_->stop();
}

}  // namespace bk::test
