#pragma once

namespace widget {

// Base of the objects that drive a widget's behaviour and looks for it (see ButtonMediator).
class WidgetMediator {
 public:
  WidgetMediator() = default;
  WidgetMediator(const WidgetMediator&) = delete;
  WidgetMediator& operator=(const WidgetMediator&) = delete;
  virtual ~WidgetMediator() = default;
};

}  // namespace widget
