#pragma once
// Soak runs of the real game: one script cycles through the screens (main menu, episode and
// level plates, a level lost and restarted, won, its result, the shop, the next level, the
// in-game menu, the main menu again) through the window's input path, for as many frames as
// asked; after each cycle, back at the main menu, the live objects of the engine are counted
// and the heap in use is read. A "hand" feeds the input: scripted window messages on the null
// device, or SDL events on the GL device.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Game;
class HUD;
class TDMap;

namespace soak {

// What feeds the game its input and runs its frames.
class Hand {
 public:
  virtual ~Hand() = default;
  virtual Game& game() = 0;
  // Pending input dispatched, then one frame of the game.
  virtual void Frame() = 0;
  // The pointer at a design point; the left button pressed or released there.
  virtual void Move(float x, float y) = 0;
  virtual void Button(float x, float y, bool down) = 0;
  // A letter key pressed and released (lower case).
  virtual void Key(char letter) = 0;
  // Before a sample: whatever the hand itself keeps growing (a captured log) is emptied.
  virtual void Settle() {}
};

// The live objects, each counted where it is owned.
struct LiveCounts {
  std::size_t textures = 0;         // the renderer's texture list
  std::size_t deviceObjects = 0;    // the device's live objects (buffers, textures, shaders)
  std::size_t textureResources = 0; // the resource manager's textures by name
  std::size_t fonts = 0;            // the resource manager's fonts
  std::size_t soundResources = 0;   // the resource manager's sound samples
  std::size_t samples = 0;          // the audio library's samples
  std::size_t voices = 0;           // the audio library's channels and streams
  std::size_t emitters = 0;         // the particle library's emitters
  std::size_t layers = 0;           // layers in the frames' trees
  std::size_t windows = 0;          // the HUD's window stack, a modal dialog, the frames
  std::size_t tasks = 0;            // the application's and the frame manager's task trees

  bool operator==(const LiveCounts&) const = default;
  // "name a -> b" for each count that differs.
  std::string Diff(const LiveCounts& later) const;
};

LiveCounts Count(Game& game);
// Bytes in use on the heap (allocated blocks and mapped chunks); 0 where it cannot be told.
std::size_t HeapInUse();

struct Sample {
  int frame = 0;
  LiveCounts counts;
  std::size_t heap = 0;
};

class Runner {
 public:
  explicit Runner(Hand& hand);

  // From the logos to the main menu, with a named player who skipped the tutorial and the
  // developer keys on. False, with `error`, when a screen did not come.
  bool Begin();
  // One cycle, from the main menu back to it; then a sample. False, with `error`, when a
  // screen did not come.
  bool Cycle();

  int frames() const { return mFrames; }
  int cycles() const { return static_cast<int>(mSamples.size()); }
  const std::vector<Sample>& samples() const { return mSamples; }
  std::string error;

 private:
  TDMap& map();
  HUD& hud();
  void Step(int frames = 1);
  // Steps until `done` holds, at most `limit` frames; whether it held.
  template <class Done>
  bool StepUntil(Done done, int limit);
  void Click(float x, float y);
  bool Fail(const std::string& what);

  bool PressOver(const wchar_t* name);
  bool ToLevel();
  bool CloseUnlockMessages();
  bool EndLevelBy(char key, bool won);
  bool PressResult(const wchar_t* name);

  Hand& mHand;
  int mFrames = 0;
  std::vector<Sample> mSamples;
};

}  // namespace soak
