#pragma once

#include <cstdint>
#include <functional>

#include "Framework/Widget/ButtonListener.h"
#include "Framework/Widget/Widget.h"

namespace widget {

class WidgetMediator;

// A clickable widget. Its mediator (see ButtonMediator) keeps the visual state; a click goes
// to the button listener, by default the button itself, which calls the click handler.
class Button : public Widget, public ButtonListener {
 public:
  enum State : std::uint32_t { kNormal = 0, kOver = 1, kPressed = 2 };
  using ClickHandler = std::function<QSResultEnum(Button*)>;

  Button();
  // Deletes an owned mediator.
  ~Button() override;

  const WidgetTypeInfo& GetTypeInfo() const override { return TypeInfo(); }
  static WidgetTypeInfo& TypeInfo();

  // Calls the click handler when there is one.
  QSResultEnum OnButtonClick(Button* button) override;

  void SetClickHandler(ClickHandler handler) { mClick = std::move(handler); }
  ButtonListener* GetButtonListener() const { return mButtonListener; }
  // Null restores the button itself.
  void SetButtonListener(ButtonListener* listener) { mButtonListener = listener ? listener : this; }
  WidgetMediator* GetMediator() const { return mMediator; }
  // Replaces (and deletes, when owned) the previous mediator.
  void SetMediator(WidgetMediator* mediator, bool owned);
  std::uint32_t GetState() const { return mState; }
  void SetState(std::uint32_t state) { mState = state; }

 private:
  WidgetMediator* mMediator = nullptr;
  bool mOwnsMediator = false;
  ButtonListener* mButtonListener;
  ClickHandler mClick;
  std::uint32_t mState = kNormal;
};

}  // namespace widget
