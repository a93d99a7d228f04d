#pragma once
// The process environment as the engine sees it: command line, program and per-user
// folders, the high-resolution counter, debug output and the shell's "open".
// Text is UTF-8 throughout; the engine converts at its own boundary.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class UserFolderKind {
  AppData,    // per-user application data ($XDG_DATA_HOME, else ~/.local/share)
  Documents,  // the user's own folder ($HOME)
};

enum class FolderStatus {
  Ok,
  NotFound,  // the folder kind has no location here; callers may try another kind
  Error,     // anything else
};

struct FolderResult {
  FolderStatus status = FolderStatus::Error;
  std::string path;  // absolute, no trailing '/'; empty unless status is Ok
};

class System {
 public:
  virtual ~System() = default;

  // The whole command line, the program name first.
  virtual std::vector<std::string> CommandLine() const = 0;
  // Absolute path of the running executable; empty when it cannot be found.
  virtual std::string ExecutablePath() const = 0;
  virtual FolderResult UserFolder(UserFolderKind kind) const = 0;

  virtual std::uint64_t CounterFrequency() const = 0;
  virtual std::uint64_t CounterValue() = 0;

  virtual void DebugOutput(std::string_view text) = 0;
  // Opens a file with the desktop's default handler (an internet shortcut opens its URL).
  // Returns false when nothing could be started.
  virtual bool ShellOpen(std::string_view path) = 0;

  // The system the engine calls: the real one unless a test has installed another.
  static System& Current();
};

// Installs another system for the lifetime of this object (tests).
class ScopedSystem {
 public:
  explicit ScopedSystem(System& system);
  ~ScopedSystem();
  ScopedSystem(const ScopedSystem&) = delete;
  ScopedSystem& operator=(const ScopedSystem&) = delete;

 private:
  System* mPrevious;
};

}  // namespace platform
