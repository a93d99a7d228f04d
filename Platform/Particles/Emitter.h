#pragma once
// One running emitter: its clock over the warm-up and the working interval, its settings and
// its live particles, one pool per particle type.

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Particles/Format.h"
#include "Platform/Particles/ParticleLibrary.h"

namespace ptc {

// Live particles of one emitter together, whatever their types.
inline constexpr int kEmitterLive = 20000;

class Emitter {
 public:
  // `number` is the duplicate number that, with the description's seed, seeds the generator.
  Emitter(std::shared_ptr<const EmitterDef> def, int number);

  // A new emitter over the same description with this one's settings, at its start.
  std::unique_ptr<Emitter> Duplicate(int number) const;
  // Becomes what Duplicate(number) of `source` would make, keeping its own storage; both must
  // share one description.
  void Renew(const Emitter& source, int number);
  bool SameDescription(const Emitter& other) const { return mDef == other.mDef; }
  // The duplicate number of the next emitter made from this description.
  int NextNumber() const { return mDef->copies++; }

  void SetInterpolation(bool on) { mInterpolation = on; }
  bool Interpolation() const { return mInterpolation; }
  double UpdateTime() const { return mDef->step; }
  void SetLoopMode(int mode) { mLoopMode = (mode == 1 || mode == 2) ? mode : 0; }
  void SetInterrupt(bool on) { mInterrupt = on; }
  bool Interrupt() const { return mInterrupt; }
  bool InInterval() const { return !mEnded && mTime >= mDef->warmup; }
  bool Interval1() const { return mDef->interval1; }
  bool Ended() const { return mEnded; }

  void ToInterval1();
  void Restart();
  void Stop();
  bool Update(double milliseconds);

  void SetPositionMode(int mode) { mPositionMode = mode == 1 ? 1 : 0; }
  void SetPosition(Point p);
  Point Position() const { return mPosition; }
  void SetDirection(float degrees) { mDirection = degrees; }

  int LiveCount() const { return mLive; }
  // Lists: fills count, atlas and intense of `list` for its (type, first); moves on past
  // empty types. False when none is left.
  bool FillList(RenderedList& list) const;
  bool Vertices(const RenderedList& list, int index, ParticleVertices& out) const;

 private:
  struct Particle {
    float x, y, vx, vy, gravity, rotation;
    float age, life;  // ms
  };

  bool Looping() const { return mLoopMode == 1 || (mLoopMode == 2 && mDef->loop); }
  void Reset(double time);
  void StartCycle();
  void Advance(double dt);
  void Emit(double from, double to);
  void Spawn(std::size_t type, int count);
  float Uniform();        // [0, 1)
  float Signed() { return Uniform() * 2.0f - 1.0f; }
  float Vary(const Ranged& r) { return r.value + r.variation * Signed(); }

  std::shared_ptr<const EmitterDef> mDef;
  std::uint64_t mRandom;
  bool mInterpolation = false;
  int mLoopMode = 2;
  bool mInterrupt = false;
  int mPositionMode = 0;
  Point mPosition;
  float mDirection;
  double mTime = 0;  // ms since the start of the warm-up (wrapped when looping)
  bool mEnded = false;
  bool mCycleDue = true;  // the next interval start has not been reached
  int mLive = 0;
  std::vector<float> mRate;     // per type, chosen at each interval start
  std::vector<double> mOwed;    // per type, fractional births carried between steps
  std::vector<std::vector<Particle>> mParticles;
};

}  // namespace ptc
