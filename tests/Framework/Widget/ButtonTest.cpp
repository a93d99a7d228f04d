/*
 * Drives a Button through a FrameManager with scripted mouse steps and checks the clicks, the
 * sequence of visual states its mediator is told, and that no capture is left afterwards. Later
 * tests check three more things. A press converts through nested transformed layer groups into the
 * capturing widget's space. A trap listener on a layer swallows events. A Slider asks its handlers
 * before it stores a value. Each test builds its own scene or widgets and detaches stack-held
 * children and layers before they go out of scope.
 */
#include "Framework/Widget/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Layer/Layer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/ButtonMediator.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/Slider.h"
#include "Framework/Widget/TrapHitTestListener.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widget::Button;
using widget::FrameManager;
using widgettest::Board;
using widgettest::Log;
using widgettest::Probe;

// Turns each visual state it is given into decimal text and appends it to a string the scene owns,
// so a test compares the whole sequence at once; calls with 1, 2 and 1 leave "121".
class RecordingMediator : public widget::ButtonMediator {
 public:
  explicit RecordingMediator(std::string* states) : mStates(states) {}
  void SetVisualState(std::uint32_t state) override { *mStates += std::to_string(state); }

 private:
  std::string* mStates;
};

// A board with one button at (10, 10, 50, 20) whose mediator writes each visual state.
struct ButtonScene {
  // The button gets a hit rectangle that contains the inside point (20, 20) and misses the outside
  // point (150, 150). The mediator is allocated here, and the scene keeps no pointer to it. The
  // log is cleared last so that attaching the button and adding the frame leave no entries behind.
  ButtonScene() {
    button.SetLayer(new layer::RectHitLayer(10, 10, 50, 20), true, false);
    (new RecordingMediator(&states))->Bind(&button, true);
    button.SetClickHandler([this](Button* b) {
      EXPECT_EQ(b, &button);
      ++clicks;
      return QS_OK;
    });
    board.AttachChild(&button, nullptr);
    manager.AddFrame(&board, false, false, false);
    log.clear();
  }
  // Detaches the button while board and button both still exist. The body runs before any member
  // is destroyed, and members go in reverse order (manager, button, board), so the board holds no
  // pointer to the button when the button goes first.
  ~ButtonScene() { board.RemoveAllChildren(false, false); }

  // Steps are read three characters apart, a letter pair plus a separator, and the loop needs only
  // the pair. So "mi di" (five characters) runs steps at 0 and 3 and stops at 6. Unknown letters
  // do nothing, and presses and releases always use button 1.
  void Run(const std::string& script) {
    // Steps: m move, d press, g drag, u release; i inside the button, o outside it.
    for (std::size_t i = 0; i + 1 < script.size(); i += 3) {
      const math::Vector2 at = script[i + 1] == 'i' ? math::Vector2{20, 20} : math::Vector2{150, 150};
      switch (script[i]) {
        case 'm': manager.OnMouseMove(at); break;
        case 'd': manager.OnMouseDown(at, 1); break;
        case 'g': manager.OnMouseDrag(at); break;
        case 'u': manager.OnMouseUp(at, 1); break;
      }
    }
  }

  // The log is declared before board because the board is given its address. states is declared
  // before button so the mediator's string outlives the button.
  Log log;
  std::string states;
  int clicks = 0;
  Board board{"board", &log, 0, 0, 200, 200};
  Button button;
  FrameManager manager;
};

TEST(ButtonTest, AClickIsAPressAndAReleaseOverTheButton) {
  struct Case {
    const char* script;
    int clicks;
    const char* states;  // visual states in order
    std::uint32_t state;
  };
  // Repeated drags inside add nothing ("121" for gi gi), while go gi gives 2, 0, 2, so only a
  // change of state reaches the mediator. A press inside released outside ends normal with no
  // click. A release over the button counts only when the press began on it.
  const Case cases[] = {
      {"mi di ui", 1, "121", Button::kOver},
      {"di ui", 1, "21", Button::kOver},  // no move first: the release's refresh finds it hovered
      {"mi di go uo", 0, "120", Button::kNormal},
      {"mi di uo", 0, "120", Button::kNormal},  // released outside without a drag
      {"mi di go gi ui", 1, "12021", Button::kOver},
      {"mi di gi gi ui", 1, "121", Button::kOver},
      {"mi mo", 0, "10", Button::kNormal},
      {"do mi ui", 0, "1", Button::kOver},  // pressed elsewhere: a release over it is no click
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ButtonScene scene;
    scene.Run(c.script);
    EXPECT_EQ(scene.clicks, c.clicks);
    EXPECT_EQ(scene.states, c.states);
    EXPECT_EQ(scene.button.GetState(), c.state);
    // No script, whether or not it ends with a release, may leave the manager or the button
    // holding a capture.
    EXPECT_EQ(scene.manager.GetCapture().widget, nullptr);
    EXPECT_FALSE(scene.button.IsCaptured());
  }
}

TEST(ButtonTest, ADisabledButtonFocusesItsFrameButTakesNoPress) {
  // Runs once disabling the button itself and once disabling its parent board; the pointer is
  // inside both times, so only the disabled state can refuse the press.
  for (const bool throughParent : {false, true}) {
    SCOPED_TRACE(throughParent);
    ButtonScene scene;
    scene.board.only = {"focus", "down"};
    if (throughParent) {
      scene.board.SetDisabled(true);
      EXPECT_EQ(scene.states, "");  // from normal to normal: nothing to show
    } else {
      scene.button.SetDisabled(true);
    }
    scene.Run("mi di");
    EXPECT_EQ(scene.manager.GetFocusFrame(), &scene.board);
    EXPECT_EQ(scene.manager.GetCapture().widget, nullptr);
    EXPECT_EQ(scene.log, (Log{"board focus"}));  // the press reached no handler of the board either
    scene.Run("ui");
    EXPECT_EQ(scene.clicks, 0);
    // The release after the refused press is no click, even though the pointer never left the
    // button.
    EXPECT_EQ(scene.button.GetState(), Button::kNormal);
    EXPECT_TRUE(scene.button.IsHovered());

    // Enabled again while hovered: shown as over.
    if (throughParent) {
      scene.board.SetDisabled(false);
      EXPECT_EQ(scene.button.GetState(), Button::kOver);
    }
  }
}

TEST(ButtonTest, ButtonListenerReplacesTheClickHandler) {
  struct Listener : widget::ButtonListener {
    QSResultEnum OnButtonClick(Button*) override {
      ++clicks;
      return static_cast<QSResultEnum>(5);
    }
    int clicks = 0;
  } listener;
  ButtonScene scene;
  scene.button.SetButtonListener(&listener);
  // A listener set on the button takes the click in place of ButtonScene's handler. The release is
  // sent directly rather than through Run so that OnMouseUp's return value, the listener's 5, can
  // be checked.
  scene.Run("mi di");
  EXPECT_EQ(scene.manager.OnMouseUp({20, 20}, 1), 5);  // the listener's result comes back
  EXPECT_EQ(listener.clicks, 1);
  EXPECT_EQ(scene.clicks, 0);
}

// Capture layer inside two transformed groups: g1 at (100, 100) scaled 2, g2 at (10, 10)
// inside it; the probe's rectangle (0, 0, 20, 20) is in g2's space.
TEST(MouseCaptureTest, CapturedPointsConvertFromTheRootDown) {
  Log log;
  Board board("board", &log, 0, 0, 400, 400);
  layer::Layer g1;
  layer::Layer g2;
  g1.SetPosition(100, 100);
  g1.SetScale(2, 2);
  g2.SetPosition(10, 10);
  g1.AddChild(&g2);
  board.GetLayer()->AddChild(&g1);
  Probe probe("p", &log, 0, 0, 20, 20);
  probe.SetCaptureOnPress(1);
  probe.only = {"down", "cmove", "cdrag", "cup", "cdown"};
  board.only = {"down"};
  board.AttachChild(&probe, &g2);
  FrameManager manager;
  manager.AddFrame(&board, false, false, false);
  log.clear();

  // g2's origin is at 100 + 2 * 10 = 120 at the root, so the probe spans (120, 120) to (160, 160).
  // (130, 130) becomes (15, 15) in g1 and (5, 5) in g2, the logged press point.
  manager.OnMouseDown({130, 130}, 1);
  ASSERT_EQ(manager.GetCapture().widget, &probe);
  EXPECT_EQ(manager.GetCapture().layer, probe.GetLayer());
  // (140, 160) is (20, 30) in g1 and (10, 20) in g2, the capture layer's parent.
  manager.OnMouseMove({140, 160});
  // The second press, button 3, goes to the captor as a captured press at (15, 15) in g2, (25, 25)
  // in g1. The board's log allows presses but stays empty.
  manager.OnMouseDown({150, 150}, 3);
  manager.OnMouseUp({140, 160}, 1);
  EXPECT_EQ(log, (Log{"p down 1 5,5", "p cmove 10,20", "p cdown 15,15", "p cup 10,20"}));
  EXPECT_EQ(manager.GetCapture().widget, nullptr);

  // Without the parent-space flag the point lands in the capture layer itself.
  log.clear();
  // Builds a capture by hand on g2's first child layer, moved to (4, 2). The same drag point, (10,
  // 20) in g2, then arrives as (10 - 4, 20 - 2) = (6, 18).
  widget::MouseCapture capture = {&probe, g2.GetChildren().front(), {}, 0};
  g2.GetChildren().front()->SetPosition(4, 2);
  manager.SetCapture(capture);
  manager.OnMouseDrag({140, 160});
  EXPECT_EQ(log, (Log{"p cdrag 6,18"}));
  // Releases the capture and detaches frame, probe and g1 before the locals are destroyed in
  // reverse order, so no destroyed layer or widget is still listed by another.
  manager.ReleaseCapture(false);
  manager.RemoveFrame(&board, false, false);
  board.RemoveChild(&probe);
  board.GetLayer()->RemoveChild(&g1);
}

TEST(TrapHitTestListenerTest, TrappedLayersSwallowEventsFocusingAndUnhovering) {
  Log log;
  Board below("below", &log, 0, 0, 100, 100);
  Board board("board", &log, 0, 0, 100, 100);
  Probe probe("p", &log, 0, 0, 10, 10);
  board.AttachChild(&probe, nullptr);
  // The shield's rectangle contains (25, 25) and the probe's does not; hits on the shield are
  // answered by a trap listener given the probe.
  widget::TrapHitTestListener trap(&probe);
  layer::RectHitLayer shield(20, 20, 30, 30);
  shield.SetListener(&trap);
  board.GetLayer()->AddChild(&shield);
  FrameManager manager;
  manager.AddFrame(&below, false, false, false);
  // board is added after below, so board is the frame on top. Both log focus, press, release and
  // wheel, so any event reaching either would show in the log.
  manager.AddFrame(&board, false, false, false);
  for (Board* b : {&below, &board}) b->only = {"focus", "down", "up", "wheel"};
  probe.only = {"hover"};
  manager.OnMouseMove({5, 5});
  ASSERT_EQ(board.GetHoveredWidget(), &probe);
  log.clear();

  // Moving onto the shield takes hover off the probe and hovers nothing else in the board.
  manager.OnMouseMove({25, 25});
  EXPECT_EQ(board.GetHoveredWidget(), nullptr);
  manager.OnMouseDown({25, 25}, 1);
  manager.OnMouseUp({25, 25}, 1);
  manager.OnMouseWheel({25, 25}, 120);
  EXPECT_EQ(manager.GetFocusFrame(), &board);
  EXPECT_EQ(log, (Log{"p hover 0", "board focus"}));  // nothing reached the frame below
  manager.RemoveFrame(&board, false, false);
  board.RemoveChild(&probe);
  board.GetLayer()->RemoveChild(&shield);
}

TEST(SliderTest, TheListenerIsAskedBeforeTheValueIsStored) {
  struct Case {
    const char* name;
    QSResultEnum answer;
    int op;  // 0 SetValue, 1 SetDragValue, 2 SetValueSilently
    float value;
    const char* calls;
    int knobUpdates;
  };
  // A refused change or drag leaves the value at 0.1 and the knob untouched. The silent setter
  // calls neither handler and stores the value even though the handlers would refuse.
  const Case cases[] = {
      {"change", QS_OK, 0, 0.75f, "c0.75", 1},
      {"change refused", QS_FAIL, 0, 0.75f, "c0.75", 0},
      {"drag", QS_OK, 1, 0.25f, "d0.25", 1},
      {"drag refused", QS_FAIL, 1, 0.25f, "d0.25", 0},
      {"silently", QS_FAIL, 2, 0.5f, "", 1},
  };
  struct KnobSlider : widget::Slider {
    void UpdateKnob() override { ++knobUpdates; }
    int knobUpdates = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KnobSlider slider;
    // Set before the handlers exist. With false the knob is not updated, as the zero counts of the
    // refused cases require.
    slider.SetValueSilently(0.1f, false);
    std::string calls;
    // Makes one handler per kind. The inner lambda copies kind because note's parameter ends when
    // note returns. It notes the first four characters of the value, so 0.75 ("0.750000") gives
    // "c0.75".
    auto note = [&](char kind) {
      return [&, kind](widget::Slider* s, float v) {
        EXPECT_EQ(s, &slider);
        calls += kind + std::to_string(v).substr(0, 4);
        return c.answer;
      };
    };
    slider.SetChangeHandler(note('c'));
    slider.SetDragHandler(note('d'));
    QSResultEnum result = QS_OK;
    if (c.op == 0) result = slider.SetValue(c.value, true);
    if (c.op == 1) result = slider.SetDragValue(c.value, true);
    if (c.op == 2) slider.SetValueSilently(c.value, true);
    EXPECT_EQ(calls, c.calls);
    // SetValueSilently returns nothing, so its case expects the QS_OK that result starts with.
    EXPECT_EQ(result, c.op == 2 ? QS_OK : c.answer);
    EXPECT_FLOAT_EQ(slider.GetValue(), c.knobUpdates > 0 ? c.value : 0.1f);
    EXPECT_EQ(slider.knobUpdates, c.knobUpdates);
  }
}

}  // namespace
