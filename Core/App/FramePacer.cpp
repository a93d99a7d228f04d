#include "Core/App/FramePacer.h"

#include <chrono>
#include <thread>

#include "Platform/System/System.h"

namespace app {
namespace {

constexpr double kIdleInterval = 0.1;
constexpr int kUnknownRefreshHz = 60;
// A pass that lasts this share of a refresh by itself was held up by its present. Drivers
// let a frame or two through before they wait; a judgement changes after this many passes
// in a row that go against it.
constexpr double kWaitedShare = 0.75;
constexpr int kJudgedAfter = 8;

double SystemSeconds() {
  platform::System& system = platform::System::Current();
  const std::uint64_t frequency = system.CounterFrequency();
  return static_cast<double>(system.CounterValue()) / static_cast<double>(frequency ? frequency : 1);
}

void SleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

double FrameInterval(bool idle, bool presentsWait, int refreshHz) {
  if (idle) return kIdleInterval;
  if (presentsWait) return 0.0;
  return 1.0 / (refreshHz > 0 ? refreshHz : kUnknownRefreshHz);
}

FramePacer::FramePacer(Clock clock, Sleeper sleep)
    : mClock(clock ? std::move(clock) : Clock(&SystemSeconds)), mSleep(sleep ? std::move(sleep) : Sleeper(&SleepFor)) {}

void FramePacer::EndFrame(bool idle, bool vsync, int refreshHz) {
  if (!vsync) {
    // Granted again later, it is taken on trust again.
    mPresentsWait = true;
    mContrary = 0;
  } else if (!idle && mStarted) {
    const bool waited = mClock() - mPassStart >= kWaitedShare * FrameInterval(false, false, refreshHz);
    mContrary = waited == mPresentsWait ? 0 : mContrary + 1;
    if (mContrary >= kJudgedAfter) {
      mPresentsWait = waited;
      mContrary = 0;
    }
  }
  EndPass(FrameInterval(idle, vsync && mPresentsWait, refreshHz));
  mPassStart = mClock();
}

void FramePacer::EndPass(double interval) {
  const double now = mClock();
  if (interval <= 0.0 || !mStarted) {
    mStarted = true;
    mLast = now;
    return;
  }
  double due = mLast + interval;
  if (now >= due) {
    mLast = now - due < interval ? due : now;
    return;
  }
  // A clock that stood still (or an interval that just got shorter) never makes a longer wait.
  if (due - now > interval) due = now + interval;
  mSleep(due - now);
  mLast = due;
}

}  // namespace app
