/*
 * Test support that runs the yarledit program against a private headless X server and a scratch
 * install tree. XvfbServer starts Xvfb in a child process and learns its display number through a
 * pipe. YarleditSession builds a root with domain, db, tmp, icons and bin folders and copies the
 * shipped C domain. It also keeps configuration entries, which Run writes to yarlcfg.env before
 * each start. Run then starts a fresh server, builds the environment and arguments and hands them
 * to RunProgram. RunScript writes a Tcl script first and passes it as the first argument.
 */
#include "YarleditSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Creates each prefix that ends before a slash, then the whole path, and ignores errors such as an
// existing directory. Starting at 1 skips the empty prefix of an absolute path, so a/b makes a and
// then a/b.
void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
  }
}

}  // namespace

XvfbServer::XvfbServer() {
  int fds[2];
  // If the pipe cannot be made, no child is started.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The server never outlives the test process, even one that crashed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The server picks a free display itself and writes its number when it is ready, so
    // parallel tests never race for one.
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    // dup2 does not carry O_CLOEXEC over, so fd 3 survives exec while both original pipe ends
    // close.
    dup2(fds[1], 3);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
           static_cast<char*>(nullptr));
    // Reached only if exec fails. The write end then closes, and the parent reads end of file and
    // sets no display.
    _exit(127);
  }
  // The parent closes its own write end so that a dead child gives end of file at once rather than
  // a wait until the deadline.
  close(fds[1]);
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads one byte at a time until a newline, within 20 seconds in all, and each poll waits only
  // for the time left. The bytes 4, 2 and a newline give :42.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
    char ch;
    if (read(fds[0], &ch, 1) != 1) break;
    if (ch == '\n') {
      display_ = ":" + number;
      break;
    }
    number += ch;
  }
  close(fds[0]);
}

XvfbServer& XvfbServer::Shared() {
  // Allocated and never deleted, so no destructor runs at exit. The parent-death signal ends this
  // server instead.
  static XvfbServer* server = new XvfbServer;
  return *server;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  // Waits for the child so that it does not linger as a zombie.
  waitpid(pid_, &status, 0);
}

YarleditSession::YarleditSession() {
  MakeDirs(WorkDir());
  for (const char* d : {"Yarl/domain/c", "Yarl/db", "Yarl/tmp", "Yarl/icons", "bin"}) {
    MakeDirs(dir_.File("root/") + d);
  }
  // The shipped C domain, so that start-up loads a whole domain without alerts.
  std::filesystem::copy(std::string(YARL_DATA_DIR) + "/domain/c", dir_.File("root/Yarl/domain/c"),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  std::string ycl = std::string(YARL_DATA_DIR) + "/ycl";
  config_["YARLYCL"] = ycl + "/rc.ycl";
  config_["YARLSTY"] = ycl + "/sty/yarl.ycl";
  config_["YARLINIT"] = "$YARL/Yarl/domain";
  config_["YARLDOMAIN"] = "c";
  config_["DBDIR"] = "$YARL/Yarl/db";
  config_["TMPDIR"] = "$YARL/Yarl/tmp";
}

void YarleditSession::SetConfig(const std::string& key, const std::string& value) {
  config_[key] = value;
}

void YarleditSession::RemoveConfig(const std::string& key) { config_.erase(key); }

std::string YarleditSession::WriteFile(const std::string& relativePath,
                                       const std::string& text) const {
  std::string path = dir_.File("root/" + relativePath);
  MakeDirs(path.substr(0, path.rfind('/')));
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

RunResult YarleditSession::Run(const std::vector<std::string>& args, RunOptions options) const {
  std::string text;
  // The file is rewritten before every run so that SetConfig and RemoveConfig changes take effect.
  for (const auto& [key, value] : config_) text += key + " = " + value + "\n";
  WriteFile("yarlcfg.env", text);
  // Each run gets its own server, not the shared one, and it is stopped when Run returns.
  XvfbServer server;
  if (server.Display().empty()) {
    RunResult failed;
    failed.err = "Xvfb did not start";
    return failed;
  }
  std::vector<std::string> argv{program_.empty() ? ProgramPath("yarledit") : program_};
  argv.insert(argv.end(), args.begin(), args.end());
  // Library variables and YARLUSER are set empty so the host's values do not leak in. Entries in
  // options.env override these defaults.
  std::map<std::string, std::string> env{{"DISPLAY", server.Display()},
                                         {"YARL", Root()},
                                         {"YCL_TEST", "1"},
                                         {"YARLUSER", ""},
                                         {"TCL_LIBRARY", ""},
                                         {"TK_LIBRARY", ""}};
  // Under the leak checker the list of used suppressions would pollute the error stream.
  if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
    env["LSAN_OPTIONS"] = std::string(lsan) + ":print_suppressions=0";
  }
  for (const auto& [name, value] : options.env) env[name] = value;
  options.env = env;
  if (options.workDir.empty()) options.workDir = WorkDir();
  if (options.timeoutSeconds > 60) options.timeoutSeconds = 60;
  return RunProgram(argv, options);
}

RunResult YarleditSession::RunScript(const std::string& script,
                                     const std::vector<std::string>& extra,
                                     RunOptions options) const {
  std::string path = WriteFile("test.tcl", script);
  // The script path comes first, where the option parsing treats a name as the script, and -env
  // with the configuration file follows.
  std::vector<std::string> args{path, "-env", ConfigPath()};
  args.insert(args.end(), extra.begin(), extra.end());
  return Run(args, std::move(options));
}
