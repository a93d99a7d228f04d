#pragma once
// A scripted process environment: fixed command line and folders, a counter that moves
// only when told, captured debug output and recorded shell "open" requests.

#include <deque>
#include <map>

#include "Platform/System/System.h"

namespace test {

class FakeSystem : public platform::System {
 public:
  FakeSystem();

  std::vector<std::string> CommandLine() const override { return commandLine; }
  std::string ExecutablePath() const override { return executablePath; }
  platform::FolderResult UserFolder(platform::UserFolderKind kind) const override;
  std::uint64_t CounterFrequency() const override { return frequency; }
  // Each read first advances the counter by the next scripted step, if any.
  std::uint64_t CounterValue() override;
  void DebugOutput(std::string_view text) override { debugOutput.append(text); }
  bool ShellOpen(std::string_view path) override {
    opened.emplace_back(path);
    return true;
  }

  std::vector<std::string> commandLine{"/opt/game/td"};
  std::string executablePath = "/opt/game/td";
  std::map<platform::UserFolderKind, platform::FolderResult> folders;
  std::uint64_t frequency = 1000;
  std::uint64_t counter = 0;
  std::deque<std::uint64_t> steps;
  std::string debugOutput;
  std::vector<std::string> opened;

 private:
  platform::ScopedSystem mInstalled{*this};
};

}  // namespace test
