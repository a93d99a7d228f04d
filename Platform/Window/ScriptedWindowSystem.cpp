#include "Platform/Window/ScriptedWindowSystem.h"

namespace platform {

bool ScriptedWindowSystem::Open(Window& window, const WindowParams& params, std::string& error) {
  if (failOpen) {
    error = "the scripted system refuses to make windows";
    return false;
  }
  WindowRecord& record = mRecords[&window];
  record = WindowRecord{};
  record.title = params.title;
  record.created = params.placement;
  record.open = true;
  return true;
}

void ScriptedWindowSystem::Close(Window& window) { mRecords[&window].open = false; }

void ScriptedWindowSystem::Show(Window& window) { mRecords[&window].shown = true; }

void ScriptedWindowSystem::Place(Window& window, const WindowPlacement& placement) {
  mRecords[&window].placements.push_back(placement);
}

void ScriptedWindowSystem::Raise(Window& window) { ++mRecords[&window].raised; }

void ScriptedWindowSystem::DefaultProc(Window& /*window*/, const Message& message) { defaultHandled.push_back(message); }

const ScriptedWindowSystem::WindowRecord* ScriptedWindowSystem::Record(const Window* window) const {
  auto it = mRecords.find(window);
  return it == mRecords.end() ? nullptr : &it->second;
}

}  // namespace platform
