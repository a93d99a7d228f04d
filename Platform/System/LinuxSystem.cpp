#include "LinuxSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>

#include "File.h"

namespace platform {
namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// $HOME, else the password database's entry; empty when neither knows.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      IsAbsolute(found->pw_dir)) {
    return found->pw_dir;
  }
  return {};
}

// The file's bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// In a forked child: tells the parent why the opener did not start. Nothing else can be
// done about a failed report there.
void ReportFromChild(int fd, int error) {
  [[maybe_unused]] ssize_t written = write(fd, &error, sizeof error);
}

// Starts the desktop's opener on its own, detached from this process (double fork, so no
// zombie is left and the game never waits for it). True only when the opener really
// started: the grandchild reports a failed exec through a close-on-exec pipe, which a
// successful exec closes without a word.
bool SpawnDetached(const std::string& target) {
  // Everything the child needs is prepared before fork: only async-signal-safe calls follow.
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      ReportFromChild(report[1], errno);
      _exit(1);
    }
    if (grandchild > 0) _exit(0);
    // Keep the report out of the way of the standard streams replaced below.
    int reportFd = report[1];
    if (reportFd <= STDERR_FILENO) reportFd = fcntl(reportFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    ReportFromChild(reportFd, errno);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // End of file, once the last holder of the write end is gone: the exec went through.
  int error = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace

std::vector<std::string> LinuxSystem::CommandLine() const {
  std::vector<std::string> args;
  const std::string raw = ReadAll("/proc/self/cmdline");
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  return args;
}

std::string LinuxSystem::ExecutablePath() const {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);  // possibly cut: try again with more room
  }
}

FolderResult LinuxSystem::UserFolder(UserFolderKind kind) const {
  if (kind == UserFolderKind::AppData) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); IsAbsolute(xdg)) {
      return {FolderStatus::Ok, StripTrailingSlashes(xdg)};
    }
  }
  const std::string home = HomeFolder();
  if (home.empty()) return {FolderStatus::NotFound, {}};
  if (kind == UserFolderKind::AppData) {
    return {FolderStatus::Ok, StripTrailingSlashes(home) + "/.local/share"};
  }
  return {FolderStatus::Ok, StripTrailingSlashes(home)};
}

std::uint64_t LinuxSystem::CounterFrequency() const { return 1'000'000'000u; }

std::uint64_t LinuxSystem::CounterValue() {
  auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count());
}

void LinuxSystem::DebugOutput(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool LinuxSystem::ShellOpen(std::string_view path) {
  std::string target(path);
  if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".url") == 0) {
    target = ShortcutUrl(ReadAll(target));
    if (target.empty()) return false;
  }
  return SpawnDetached(target);
}

std::string ShortcutUrl(std::string_view text) {
  bool inSection = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.starts_with('[')) {
      inSection = line == "[InternetShortcut]";
    } else if (inSection && line.starts_with("URL=")) {
      return std::string(line.substr(4));
    }
  }
  return {};
}

}  // namespace platform
