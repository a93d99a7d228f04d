#pragma once

class TDWaveProto;

// One planned enemy of a wave: what to spawn, when, and what became of it.
struct TDSpawnEntry {
  enum State {
    kWaiting = -1,  // not spawned yet (also after a reset, and while a carrier's brood lives)
    kPortal = 1,    // made by a summoner's portal
    kKilled = 2,
    kEscaped = 3,
    kAlive = 7,
    kRemoved = 9,   // transient, while its unit is removed
  };

  int state = kWaiting;
  int id = 0;           // unit prototype
  float spread = 0.0f;  // kept for entries made during play; no rule reads it
  int upgrade = 0;      // 1 the base prototype, n > 1 the child with levelid n - 1
  float x = 0.0f;       // due at timeout + scale * x / 45 s; -1 marks entries made during play
  float y = 0.0f;       // lateral offset across the path
  bool spawned = false;
  TDWaveProto* wave = nullptr;
  bool madeInPlay = false;  // by a carrier or a portal (TDWaveProto::addEntry); gone at a restart
};
