#pragma once
// The real process environment on Linux.

#include "System.h"

namespace platform {

class LinuxSystem final : public System {
 public:
  std::vector<std::string> CommandLine() const override;
  std::string ExecutablePath() const override;
  FolderResult UserFolder(UserFolderKind kind) const override;
  std::uint64_t CounterFrequency() const override;
  std::uint64_t CounterValue() override;
  void DebugOutput(std::string_view text) override;
  bool ShellOpen(std::string_view path) override;
};

// The URL of an internet shortcut (the "URL=" line of its "[InternetShortcut]" section);
// empty when the text holds none.
std::string ShortcutUrl(std::string_view shortcutText);

}  // namespace platform
