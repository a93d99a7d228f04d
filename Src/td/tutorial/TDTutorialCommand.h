#pragma once
// The tutorial's commands: what a step does to the running level when it starts or ends.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

class TDMap;

class TDTutorialCommand {
 public:
  // A "cmd" element: "param" (the command name, required) and "value" (int, 0 when absent).
  // Null, with a log line naming `source`, without a "param".
  static std::unique_ptr<TDTutorialCommand> readFromXML(const tinyxml2::XMLElement& element,
                                                        const std::wstring& source);

  std::wstring param;
  int value = 0;
};

class TDTutorialCommandList {
 public:
  // Every "cmd" child of `element`, in order; those without a name are left out (logged).
  static std::unique_ptr<TDTutorialCommandList> readFromXML(const tinyxml2::XMLElement& element,
                                                            const std::wstring& source);

  // Runs the commands in order on the level: "pause", "dropChanceOverride", "blockShop",
  // "blockUI", "addGems", "addMoney", "spot", "resetSpell"; other names do nothing.
  void run(TDMap& map) const;
  // Whether a command of that name carries a value that `accepts` takes.
  template <class Accepts>
  bool has(std::wstring_view name, Accepts accepts) const {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const auto& command) { return command->param == name && accepts(command->value); });
  }

  std::vector<std::unique_ptr<TDTutorialCommand>> commands;
};
