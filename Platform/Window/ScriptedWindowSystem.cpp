/*
 * Keeps one record per window in a map keyed by the window's address. Every method but Record
 * looks the window up with operator[], so a call on a window never opened still creates a default
 * record for it.
 */
#include "Platform/Window/ScriptedWindowSystem.h"

namespace platform {

bool ScriptedWindowSystem::Open(Window& window, const WindowParams& params, std::string& error) {
  if (failOpen) {
    error = "the scripted system refuses to make windows";
    return false;
  }
  // Reopening a window starts a fresh record, dropping its earlier placements, raise count and
  // icon.
  WindowRecord& record = mRecords[&window];
  record = WindowRecord{};
  record.title = params.title;
  record.created = params.placement;
  record.open = true;
  record.drawableWidth = params.placement.width;
  record.drawableHeight = params.placement.height;
  return true;
}

void ScriptedWindowSystem::Close(Window& window) { mRecords[&window].open = false; }

void ScriptedWindowSystem::Show(Window& window) { mRecords[&window].shown = true; }

void ScriptedWindowSystem::Place(Window& window, const WindowPlacement& placement) {
  WindowRecord& record = mRecords[&window];
  record.placements.push_back(placement);
  // Each Place resets the drawable to the placed size, replacing any size set earlier by
  // SetDrawableSize.
  record.drawableWidth = placement.width;
  record.drawableHeight = placement.height;
}

bool ScriptedWindowSystem::DrawableSize(Window& window, std::int32_t& width, std::int32_t& height) {
  const WindowRecord& record = mRecords[&window];
  width = record.drawableWidth;
  height = record.drawableHeight;
  return true;
}

bool ScriptedWindowSystem::Frame(Window& window, FrameExtents& out) {
  const WindowRecord& record = mRecords[&window];
  // Fullscreen follows the latest placement, or the creation placement when there was none. No
  // frame is reported while framed is false or the window is fullscreen.
  const bool fullscreen = record.placements.empty() ? record.created.fullscreen : record.placements.back().fullscreen;
  if (!framed || fullscreen) return false;
  out = frame;
  return true;
}

void ScriptedWindowSystem::SetDrawableSize(const Window* window, std::int32_t width, std::int32_t height) {
  WindowRecord& record = mRecords[window];
  record.drawableWidth = width;
  record.drawableHeight = height;
}

void ScriptedWindowSystem::Raise(Window& window) { ++mRecords[&window].raised; }

void ScriptedWindowSystem::DefaultProc(Window& /*window*/, const Message& message) { defaultHandled.push_back(message); }

// Uses find, so asking about an unknown window creates no record and returns null.
const ScriptedWindowSystem::WindowRecord* ScriptedWindowSystem::Record(const Window* window) const {
  auto it = mRecords.find(window);
  return it == mRecords.end() ? nullptr : &it->second;
}

}  // namespace platform
