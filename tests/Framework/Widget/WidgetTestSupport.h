/*
 * Test widgets that write each listener and handler call to a shared log as "<name> <event>" and
 * can run an action at that moment. Recorded<Base> overrides the callbacks and passes each through
 * Note. Note filters on `only`, appends to the log, and then runs the action for that event or
 * returns a preset result. Where the base class does work of its own (detach, show, hover,
 * disable, mouse down and captured mouse), the base still runs, and a non-OK noted result is
 * returned in place of the base's. ProbeBase makes a plain widget the listener of both itself and
 * its hit rectangle. Board and TestDialog add focus notes and a fixed hit rectangle.
 */
#pragma once
// Widgets, boards and dialogs that note their callbacks in a shared log, and can run an action
// from inside any of them (to remove, destroy or fail at that moment).

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/BaseBoard.h"
#include "Framework/Widget/Dialog.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/Widget.h"
#include "Framework/Widget/WidgetHitTestListener.h"
#include "Framework/Widget/WidgetListener.h"

namespace widgettest {

using Log = std::vector<std::string>;

// Truncates each coordinate to an int, so (10.7, 3.2) reads "10,3".
inline std::string Point(const math::Vector3& p) {
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// Notes every listener and handler call as "<name> <event>" and then runs the action set for
// that event (its result is returned), or returns the result set in `results`.
template <class Base>
class Recorded : public Base {
 public:
  // All arguments after the name and the log go to Base's constructor; a null log means nothing is
  // noted, though actions and results still apply.
  template <class... Args>
  Recorded(std::string name, Log* log, Args&&... args)
      : Base(std::forward<Args>(args)...), name(std::move(name)), mLog(log) {}

  // Lets a test learn that a widget it handed away has been destroyed; set `destroyed` to a flag
  // that outlives the widget.
  ~Recorded() override {
    if (destroyed) *destroyed = true;
  }

  std::string name;
  bool* destroyed = nullptr;  // set by the destructor
  // Keyed by the full event text, for example "hover 1" or "down 1 5,5". An action can remove,
  // destroy or fail at the moment of the call, and its result becomes the callback's result.
  std::map<std::string, std::function<QSResultEnum()>> actions;
  // Consulted only when no action matches; an event in neither map returns QS_OK.
  std::map<std::string, QSResultEnum> results;
  // Which events are noted; empty: all.
  std::vector<std::string> only;

  QSResultEnum OnUpdate(float) override { return Note("update"); }
  QSResultEnum OnPreDraw(render::Graphics*, layer::Layer*) override { return Note("predraw"); }
  QSResultEnum OnPostDraw(render::Graphics*, layer::Layer*) override { return Note("postdraw"); }
  QSResultEnum OnAttach() override { return Note("attach"); }
  // The base runs even when the noted result is a failure; the noted failure wins, and otherwise
  // the base's result is returned.
  QSResultEnum OnDetach() override {
    const QSResultEnum result = Note("detach");
    const QSResultEnum base = Base::OnDetach();
    return result != QS_OK ? result : base;
  }
  QSResultEnum OnShow(widget::FrameManager* manager) override {
    const QSResultEnum result = Note("show");
    const QSResultEnum base = Base::OnShow(manager);
    return result != QS_OK ? result : base;
  }
  QSResultEnum OnHide() override { return Note("hide"); }
  QSResultEnum OnHover(bool on) override {
    const QSResultEnum result = Note(on ? "hover 1" : "hover 0");
    const QSResultEnum base = Base::OnHover(on);
    return result != QS_OK ? result : base;
  }
  QSResultEnum OnChildHover(bool on) override { return Note(on ? "childhover 1" : "childhover 0"); }
  QSResultEnum OnDisable(bool on) override {
    const QSResultEnum result = Note(on ? "disable 1" : "disable 0");
    const QSResultEnum base = Base::OnDisable(on);
    return result != QS_OK ? result : base;
  }
  QSResultEnum OnKeyDown(int key) override { return Note("keydown " + std::to_string(key)); }
  QSResultEnum OnKeyUp(int key) override { return Note("keyup " + std::to_string(key)); }
  QSResultEnum OnChar(wchar_t unit) override { return Note("char " + std::to_string(static_cast<int>(unit))); }
  QSResultEnum HandleMouseDown(const math::Vector3& p, int button) override {
    const QSResultEnum result = Note("down " + std::to_string(button) + " " + Point(p));
    const QSResultEnum base = Base::HandleMouseDown(p, button);
    return result != QS_OK ? result : base;
  }
  QSResultEnum HandleMouseUp(const math::Vector3& p, int button) override {
    return Note("up " + std::to_string(button) + " " + Point(p));
  }
  QSResultEnum HandleMouseMove(const math::Vector3& p) override { return Note("move " + Point(p)); }
  QSResultEnum HandleMouseDrag(const math::Vector3& p) override { return Note("drag " + Point(p)); }
  QSResultEnum HandleMouseWheel(const math::Vector3& p, std::int16_t delta) override {
    return Note("wheel " + std::to_string(delta) + " " + Point(p));
  }
  QSResultEnum OnCapturedMouseDown(const widget::MouseCapture& c, const math::Vector3& p, int b) override {
    const QSResultEnum result = Note("cdown " + Point(p));
    const QSResultEnum base = Base::OnCapturedMouseDown(c, p, b);
    return result != QS_OK ? result : base;
  }
  // Unlike the captured mouse-down, a failing note here returns before the base runs, so the base
  // never sees that event.
  QSResultEnum OnCapturedMouseUp(const widget::MouseCapture& c, const math::Vector3& p, int b) override {
    const QSResultEnum result = Note("cup " + Point(p));
    if (result != QS_OK) return result;
    return Base::OnCapturedMouseUp(c, p, b);
  }
  QSResultEnum OnCapturedMouseMove(const widget::MouseCapture& c, const math::Vector3& p) override {
    const QSResultEnum result = Note("cmove " + Point(p));
    if (result != QS_OK) return result;
    return Base::OnCapturedMouseMove(c, p);
  }
  QSResultEnum OnCapturedMouseDrag(const widget::MouseCapture& c, const math::Vector3& p) override {
    const QSResultEnum result = Note("cdrag " + Point(p));
    if (result != QS_OK) return result;
    return Base::OnCapturedMouseDrag(c, p);
  }

 protected:
  // A prefix match: only = {"down"} notes "down 1 5,5" but not "cdown 5,5", and {"hover"} does not
  // match "childhover 1".
  QSResultEnum Note(const std::string& event) {
    bool noted = only.empty();
    for (const std::string& prefix : only) noted = noted || event.rfind(prefix, 0) == 0;
    if (noted && mLog) mLog->push_back(name + " " + event);
    if (auto it = actions.find(event); it != actions.end()) {
      auto action = it->second;  // the action may replace the table
      return action();
    }
    // Results apply only when no action matched.
    if (auto it = results.find(event); it != results.end()) return it->second;
    return QS_OK;
  }

 private:
  Log* mLog;
};

// A plain widget that is its own listener and the mouse listener of its own hit rectangle
// (in its parent layer's space).
class ProbeBase : public widget::Widget, public widget::WidgetListener, public widget::WidgetHitTestListener {
 public:
  // The hit-test base is handed this widget. Its rectangle sits in the parent layer's space and
  // becomes the widget's layer. The cast picks the hit-test base among the three, so mouse hits on
  // the rectangle reach the probe's handlers.
  ProbeBase(float x, float y, float width, float height) : widget::WidgetHitTestListener(this) {
    auto* rect = new layer::RectHitLayer(x, y, width, height);
    SetLayer(rect, true, false);
    SetListener(this, false);
    rect->SetListener(static_cast<widget::WidgetHitTestListener*>(this));
  }
};
using Probe = Recorded<ProbeBase>;

// A board with a hit rectangle, noting focus changes too.
class Board : public Recorded<widget::BaseBoard> {
 public:
  // No arguments go to BaseBoard; the hit area is set afterwards with SetHitRect.
  Board(std::string name, Log* log, float x, float y, float width, float height)
      : Recorded<widget::BaseBoard>(std::move(name), log) {
    SetHitRect(x, y, width, height);
  }
  QSResultEnum OnFocus() override { return Note("focus"); }
  QSResultEnum OnUnfocus() override { return Note("unfocus"); }
};

class TestDialog : public Recorded<widget::Dialog> {
 public:
  // Every test dialog gets the same 100x100 hit area at the origin, and dialogName is passed on to
  // Dialog.
  TestDialog(std::string name, Log* log, std::string dialogName = {})
      : Recorded<widget::Dialog>(std::move(name), log, std::move(dialogName)) {
    SetHitRect(0, 0, 100, 100);
  }
  QSResultEnum OnShown() override { return Note("shown"); }
  QSResultEnum OnFocus() override { return Note("focus"); }
  QSResultEnum OnUnfocus() override { return Note("unfocus"); }
};

}  // namespace widgettest
