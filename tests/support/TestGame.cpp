/*
 * Supplies the engine's createGame entry point from a factory that each test sets through
 * SetGameFactory.
 */
#include "tests/support/TestGame.h"

namespace test {
namespace {

std::function<app::Application*()>& Factory() {
  // Held in a function-local static so it exists before any caller, whatever the order of static
  // initialisation.
  static std::function<app::Application*()> factory;
  return factory;
}

}  // namespace

void SetGameFactory(std::function<app::Application*()> factory) { Factory() = std::move(factory); }

}  // namespace test

app::Application* createGame() {
  auto& factory = test::Factory();
  return factory ? factory() : nullptr;
}
