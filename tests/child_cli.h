// tilvax-cli as a child process of its own, for the tests of what the program does when its
// memory, its threads or its time run out, or when it is interrupted: the limits are set in
// the child before the program starts, and the test holds its process number.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

struct ChildLimits {
  std::optional<rlim_t> AddressSpace, Stack, CpuSeconds;  // bytes, bytes, seconds
};

struct ChildRun {
  int Status = -1;  // the exit status, -1 when it was ended by a signal
  int Signal = 0;   // the signal that ended it
  std::string Out, Err;
};

// Address-space limits mean nothing to a program built with AddressSanitizer, which reserves
// terabytes of shadow memory at its start.
inline bool AddressSanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

class ChildCli {
 public:
  ChildCli(const std::vector<std::string>& args, const ChildLimits& limits)
      : out_(TempPath("child_out_" + std::to_string(++Count()) + ".txt")), err_(out_ + ".err") {
    std::vector<std::string> words = {TILVAX_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Only async-signal-safe calls between fork and exec: the test process has threads.
    pid_ = fork();
    if (pid_ != 0) return;
    const auto limit = [](int resource, const std::optional<rlim_t>& value) {
      if (!value) return;
      const rlimit r{*value, *value};
      setrlimit(resource, &r);
    };
    limit(RLIMIT_AS, limits.AddressSpace);
    limit(RLIMIT_STACK, limits.Stack);
    limit(RLIMIT_CPU, limits.CpuSeconds);
    // The signals the tests send act as on a terminal, even when this process was started in
    // the background, which ignores SIGINT, or with them blocked: both pass through exec.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      std::signal(signal, SIG_DFL);
      sigaddset(&stops, signal);
    }
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ~ChildCli() {
    if (pid_ > 0 && !waited_) Wait();
    unlink(out_.c_str());
    unlink(err_.c_str());
  }
  ChildCli(const ChildCli&) = delete;
  ChildCli& operator=(const ChildCli&) = delete;

  pid_t Pid() const { return pid_; }

  ChildRun Wait() {
    ChildRun run;
    int raw = 0;
    if (pid_ > 0 && waitpid(pid_, &raw, 0) == pid_) {
      if (WIFEXITED(raw)) run.Status = WEXITSTATUS(raw);
      if (WIFSIGNALED(raw)) run.Signal = WTERMSIG(raw);
    }
    waited_ = true;
    run.Out = ReadWholeFile(out_);
    run.Err = ReadWholeFile(err_);
    return run;
  }

 private:
  static int& Count() {
    static int count = 0;
    return count;
  }

  std::string out_, err_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

inline ChildRun RunLimitedCli(const std::vector<std::string>& args, const ChildLimits& limits) {
  ChildCli child(args, limits);
  return child.Wait();
}
