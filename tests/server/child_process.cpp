/*
 * Starts a program with fork and execve, sends its output to a log file or a pipe, and collects
 * its exit status. WaitForLine reads the pipe, while Wait and Exited share one cached status, so
 * the process is reaped once and its pid is not used afterwards. Two helpers find and probe
 * loopback ports by binding to them.
 */
#include "tests/server/child_process.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace cadenza::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::filesystem::path& logFile, bool captureStdout) {
  // Everything the child needs is built before fork: only async-signal-safe calls after it.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // Pointers are taken after the list is complete, since a growing vector moves its strings.
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The log descriptor closes itself on execve; the copies dup2 makes on 1 and 2 do not inherit
  // that flag and stay open.
  const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  int pipeFds[2] = {-1, -1};
  if (log < 0 || (captureStdout && ::pipe2(pipeFds, O_CLOEXEC) != 0)) throw std::runtime_error("cannot set up the child's output");
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl ran, its death signal would never arrive, so a changed
    // parent pid ends the child here.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(captureStdout ? pipeFds[1] : log, 1);
    ::dup2(log, 2);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(log);
  // The parent must drop its write end, or reading would not see the end of output after the child
  // exits.
  if (captureStdout) {
    ::close(pipeFds[1]);
    stdout_ = pipeFds[0];
  }
}

ChildProcess::~ChildProcess() {
  // A reaped pid may already belong to another process and must not be signalled.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (stdout_ >= 0) ::close(stdout_);
}

std::string ChildProcess::WaitForLine(std::string_view needle, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (stdout_ >= 0) {
    // Lines before the match are discarded, and text after it stays for the next call. With
    // "a\nready\nb" and needle "ready", "b" remains.
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.find(needle) != std::string::npos) return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{stdout_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
    if (n <= 0) return {};
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  return {};
}

void ChildProcess::Signal(int signal) {
  if (!reaped_) ::kill(pid_, signal);
}

int ChildProcess::Wait() {
  if (!reaped_) {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  // A child ended by SIGKILL gives 128 + 9 = 137.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

bool ChildProcess::Exited() {
  if (reaped_) return true;
  if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

int FreeLoopbackPort() {
  // Binding to port 0 makes the kernel choose; getsockname reads the choice. A failure returns 0.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

bool PortIsFree(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace cadenza::test
