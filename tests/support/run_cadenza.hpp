#pragma once
// The built game binary run as a real process: to the end (run_cadenza), or started in the
// background and stopped by the test (CadenzaProcess). Arguments are split on spaces.
#include <string>
#include <sys/types.h>

namespace cadenza::test {

struct CadenzaRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out, err;
};

// Runs `build/.../app/cadenza ARGS` and waits for it.
CadenzaRun run_cadenza(const std::string& args);

// A running `cadenza ARGS`; killed (and reaped) when the object goes away.
class CadenzaProcess {
 public:
  explicit CadenzaProcess(const std::string& args);
  ~CadenzaProcess();
  CadenzaProcess(const CadenzaProcess&) = delete;
  CadenzaProcess& operator=(const CadenzaProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Still running (not exited).
  bool running();
  // Asks it to stop (SIGTERM), waits, returns the exit status (-1 when it died of a signal).
  int stop();
  // Waits for it to exit on its own.
  int wait();
  std::string err() const;  // standard error so far

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  std::string err_file_;
};

}  // namespace cadenza::test
