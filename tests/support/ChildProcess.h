#pragma once
// Runs a test body in a child process and returns what it printed, for cases
// that change the process itself (its user, its file-size limit).
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

// Runs `body` in a child process and returns the text it returned. As root
// (where permissions do not bind) and with `asOtherUser`, the child first
// becomes an ordinary user, as a player whose files were left by another
// account. " [child failed]" is appended when the child did not end well.
inline std::string inChild(const std::function<std::string()>& body, bool asOtherUser) {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (asOtherUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::string text = body();
    if (write(out[1], text.data(), text.size()) < 0) _exit(4);
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += " [child failed]";
  return text;
}

}  // namespace test
