/*
 * Launches the binary with posix_spawn and redirects its output to files, which are read back as
 * strings. run_cadenza blocks until the child ends and then deletes its files. CadenzaProcess
 * keeps the pid instead, and once waitpid has collected the child, reaped_ and status_ let later
 * calls answer without waiting on that pid again.
 */
#include "tests/support/run_cadenza.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace cadenza::test {

namespace {

const std::string kBinary = CADENZA_BINARY_DIR "/app/cadenza";

std::vector<std::string> split(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// An exit with code 3 gives 3; death by SIGKILL gives -1.
int exit_status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// Starts the binary with stdout and stderr sent to the two files; -1 when it cannot start.
pid_t spawn(const std::string& args, const std::string& out, const std::string& err) {
  std::vector<std::string> words = split(args);
  words.insert(words.begin(), kBinary);
  std::vector<char*> argv;
  // These pointers refer to the strings inside words, so words must not change or go away before
  // posix_spawn returns.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, kBinary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string log_file(const char* kind) {
  // The counter separates calls within one process and the pid separates processes: pid 812 gets
  // cadenza-run-812-0.out, then cadenza-run-812-1.err.
  static int n = 0;
  return (std::filesystem::temp_directory_path() /
          ("cadenza-run-" + std::to_string(getpid()) + "-" + std::to_string(n++) + "." + kind))
      .string();
}

}  // namespace

CadenzaRun run_cadenza(const std::string& args) {
  const std::string out = log_file("out"), err = log_file("err");
  CadenzaRun r;
  const pid_t pid = spawn(args, out, err);
  int raw = 0;
  if (pid > 0 && waitpid(pid, &raw, 0) == pid) r.status = exit_status(raw);
  r.out = TempDir::read(out);
  r.err = TempDir::read(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

CadenzaProcess::CadenzaProcess(const std::string& args) : err_file_(log_file("err")) {
  pid_ = spawn(args, "/dev/null", err_file_);
}

CadenzaProcess::~CadenzaProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    wait();
  }
  std::filesystem::remove(err_file_);
}

bool CadenzaProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int raw = 0;
  // With WNOHANG, waitpid returns 0 at once while the child is still running.
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
  reaped_ = true;
  status_ = exit_status(raw);
  return false;
}

int CadenzaProcess::stop() {
  // running() collects a child that has already exited, so no signal goes to a pid the system may
  // have reused; wait() then returns the stored status.
  if (running()) kill(pid_, SIGTERM);
  return wait();
}

int CadenzaProcess::wait() {
  if (pid_ <= 0) return -1;
  if (!reaped_) {
    int raw = 0;
    if (waitpid(pid_, &raw, 0) == pid_) status_ = exit_status(raw);
    reaped_ = true;
  }
  return status_;
}

std::string CadenzaProcess::err() const { return TempDir::read(err_file_); }

}  // namespace cadenza::test
