#pragma once
// A program the test starts and owns: killed (SIGKILL) and reaped when the object goes away, and
// also when the test program dies (the child asks for SIGKILL on its parent's death).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cadenza::test {

class ChildProcess {
 public:
  // `env`: extra "NAME=value" entries. Standard error, and standard output unless
  // `captureStdout`, go to `logFile` (appended).
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& logFile, bool captureStdout);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first line of standard output containing `needle`; "" when the child exits or closes its
  // output first, or `limit` passes.
  std::string WaitForLine(std::string_view needle, std::chrono::seconds limit);
  void Signal(int signal);
  // Waits for the exit: the exit code, or 128 + the signal that ended it.
  int Wait();
  bool Exited();  // without waiting

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
  bool reaped_ = false;
  int status_ = 0;
};

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0, then released).
int FreeLoopbackPort();
bool PortIsFree(int port);

}  // namespace cadenza::test
