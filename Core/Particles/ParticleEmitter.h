#pragma once
// One running particle effect: an emitter of the particle library, a small play-state machine
// over its working interval and interrupt, and its particles drawn through a graphics context.

#include <cstdint>
#include <memory>

#include "Core/Base/Result.h"
#include "Core/Math/Vector2.h"
#include "Core/Render/GraphicsFriend.h"

namespace render {

class DrawParam;
class Graphics;
struct ParticleDrawRecord;
struct ParticleShared;

class ParticleEmitter : public GraphicsFriend {
 public:
  // Play states; other values are only stored.
  enum State : int {
    StateStopped = 0,
    StatePlaying = 1,
    StateFinishing = 2,  // the library is interrupted: no births, live particles run out
  };

  // Takes over the library emitter `handle` (0: none, every call does nothing).
  ParticleEmitter(std::shared_ptr<ParticleShared> shared, int handle);
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;
  // Frees the library emitter (its particles go with it).
  ~ParticleEmitter();

  // See the state enum. Play clears an interrupt and, unless a restart is pending, moves a
  // stopped emitter or one outside its interval to the interval's start; finish does the
  // same and interrupts; stop from finishing only changes the state (the particles run
  // out by themselves), from anything else it stops the library emitter.
  void SetState(int state);
  int GetState() const { return mState; }
  // From the start again (the interval's start when the file asks for it), playing.
  void Restart();
  // A pending restart runs at the next update of a playing or finishing emitter.
  void SetRestartPending(bool pending) { mRestartPending = pending; }
  bool IsRestartPending() const { return mRestartPending; }
  // Advances a playing or finishing emitter by `seconds` (one library step when the library
  // emitter is not in interpolation mode); at the end of the emitter the state becomes 0.
  void Update(double seconds);
  // Mode 0: only the emitter moves; 1: its live particles move with it.
  void SetPosition(const math::Vector2& point, int mode);
  math::Vector2 GetPosition() const;
  void SetDirection(float degrees);
  // 0 once, 1 loop, 2 as the file says; any other value is taken as 0.
  void SetLoopMode(int mode);

  // Draws the live particles of a playing or finishing emitter inside its interval into the
  // renderer's caches: each list with its atlas, additively when intense, else alpha
  // blended; `param` (may be null) moves the vertices before the context transform. The
  // context's blend mode is the same afterwards on every path. A cache or record failure
  // ends the draw with its code.
  QSResultEnum Draw(Graphics* graphics, DrawParam* param, ParticleDrawRecord* record);

  // Frees the library emitter (its particles go with it): the emitter then does nothing, stopped,
  // until the system renews it.
  void Release();

  int GetHandle() const { return mHandle; }

 private:
  friend class ParticleSystem;

  // A new emitter of the same effect (its own library emitter) with this one's flags, stopped.
  std::unique_ptr<ParticleEmitter> Duplicate() const;
  // Frees its library emitter and becomes what source.Duplicate() would make.
  void RenewFrom(const ParticleEmitter& source);
  // Unless a restart is pending: a stopped emitter, or one outside its interval, goes to the
  // interval's start.
  void IntervalStep();
  void ClearInterrupt();

  std::shared_ptr<ParticleShared> mShared;
  int mHandle = 0;
  bool mRestartPending = false;
  int mState = StateStopped;
};

}  // namespace render
