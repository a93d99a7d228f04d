#include "Platform/Particles/Emitter.h"

#include <algorithm>
#include <cmath>

namespace ptc {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadians = kPi / 180.0f;

std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint8_t Channel(float v) {
  const float c = std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f;
  return std::uint8_t(c);
}

// The most particles of a type alive at once, as its description lets one expect: the bursts
// of the cycles a particle outlives and what the rate adds over a life. An estimate for the
// pool's first storage; a pool that needs more grows.
std::size_t ExpectedPeak(const TypeDef& type, double interval) {
  auto most = [](const Ranged& r) { return std::max(0.0, double(r.value) + std::abs(double(r.variation))); };
  const double life = std::max(1.0, most(type.life));
  const double cycles = std::ceil(life / std::max(1.0, interval)) + 1.0;
  const double peak = std::round(most(type.burst)) * cycles + most(type.rate) * life / 1000.0 + 2.0;
  return std::size_t(std::min(peak, double(std::min(type.liveCap, kEmitterLive))));
}

}  // namespace

Emitter::Emitter(std::shared_ptr<const EmitterDef> def, int number)
    : mDef(std::move(def)),
      mRandom(Mix((std::uint64_t(mDef->seed) << 32) ^ std::uint32_t(number))),
      mDirection(mDef->direction) {
  const std::size_t types = mDef->types.size();
  mRate.assign(types, 0.0f);
  mOwed.assign(types, 0.0);
  mParticles.resize(types);
  // Sized once: an emitter made while effects come and go would otherwise grow each pool
  // step by step through its first bursts.
  for (std::size_t k = 0; k < types; ++k) mParticles[k].reserve(ExpectedPeak(mDef->types[k], mDef->interval));
  Reset(0);
}

std::unique_ptr<Emitter> Emitter::Duplicate(int number) const {
  auto copy = std::make_unique<Emitter>(mDef, number);
  copy->mInterpolation = mInterpolation;
  copy->mLoopMode = mLoopMode;
  copy->mInterrupt = mInterrupt;
  copy->mPositionMode = mPositionMode;
  copy->mPosition = mPosition;
  copy->mDirection = mDirection;
  return copy;
}

void Emitter::Renew(const Emitter& source, int number) {
  mRandom = Mix((std::uint64_t(mDef->seed) << 32) ^ std::uint32_t(number));
  std::fill(mRate.begin(), mRate.end(), 0.0f);
  Reset(0);
  mInterpolation = source.mInterpolation;
  mLoopMode = source.mLoopMode;
  mInterrupt = source.mInterrupt;
  mPositionMode = source.mPositionMode;
  mPosition = source.mPosition;
  mDirection = source.mDirection;
}

float Emitter::Uniform() {
  mRandom += 0x9E3779B97F4A7C15ull;
  return float(Mix(mRandom) >> 40) * (1.0f / 16777216.0f);
}

void Emitter::Reset(double time) {
  for (auto& pool : mParticles) pool.clear();  // keeps the pools' capacity
  mLive = 0;
  mTime = time;
  mEnded = false;
  mCycleDue = true;
  std::fill(mOwed.begin(), mOwed.end(), 0.0);
}

// Births happen only inside the working interval, so the warm-up leaves nothing to show.
void Emitter::ToInterval1() { Reset(mDef->warmup); }
void Emitter::Restart() { Reset(0); }

void Emitter::Stop() {
  Reset(0);
  mEnded = true;
}

void Emitter::SetPosition(Point p) {
  if (mPositionMode == 1) {
    const float dx = p.x - mPosition.x, dy = p.y - mPosition.y;
    for (auto& pool : mParticles)
      for (Particle& q : pool) {
        q.x += dx;
        q.y += dy;
      }
  }
  mPosition = p;
}

bool Emitter::Update(double milliseconds) {
  if (mEnded) return false;
  // One call simulates at most a second: a stalled frame must not buy minutes of work.
  const double ms = std::isfinite(milliseconds) ? std::clamp(milliseconds, 0.0, 1000.0) : 0.0;
  if (mInterpolation) {
    const double step = mDef->step;
    const int steps = std::max(1, int(std::ceil(ms / step - 1e-9)));
    const double dt = ms / steps;
    for (int i = 0; i < steps && !mEnded; ++i) Advance(dt);
  } else {
    Advance(ms);
  }
  return !mEnded;
}

void Emitter::Advance(double dt) {
  const float fdt = float(dt);
  const float secs = fdt / 1000.0f;
  for (std::size_t k = 0; k < mParticles.size(); ++k) {
    auto& pool = mParticles[k];
    const Keys& spin = mDef->types[k].spin;
    const bool spins = spin.keys.size() > 1 || spin.keys[0].value[0] != 0;
    // Compacted in one pass that keeps the order of birth, so overlapping particles never
    // swap places in the drawing when one dies.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pool.size(); ++i) {
      Particle p = pool[i];
      p.age += fdt;
      if (p.age >= p.life) continue;
      p.vy += p.gravity * secs;
      p.x += p.vx * secs;
      p.y += p.vy * secs;
      if (spins) {
        float s[3];
        SampleKeys(spin, p.age / p.life, s);
        p.rotation += s[0] * secs;
      }
      pool[kept++] = p;
    }
    mLive -= int(pool.size() - kept);
    pool.resize(kept);
  }
  if (mInterrupt) {
    if (mLive == 0) mEnded = true;  // ends with its last particle
    return;
  }
  const double warmup = mDef->warmup, interval = mDef->interval;
  double from = mTime - warmup;
  mTime += dt;
  double to = mTime - warmup;
  if (to <= 0) return;
  from = std::max(from, 0.0);
  // Each pass covers what is left of one cycle of the interval; the interval is at least
  // 1 ms and dt at most 1,000, so this loop is bounded.
  while (true) {
    if (mCycleDue && from < interval) StartCycle();
    const double end = std::min(to, interval);
    if (end > from) Emit(from, end);
    if (to >= interval && Looping()) {
      to -= interval;
      mTime -= interval;
      from = 0;
      mCycleDue = true;
      if (to <= 0) break;
      continue;
    }
    break;
  }
  if (!Looping() && mTime >= warmup + interval && mLive == 0) mEnded = true;
}

void Emitter::StartCycle() {
  mCycleDue = false;
  for (std::size_t k = 0; k < mDef->types.size(); ++k) {
    const TypeDef& t = mDef->types[k];
    mRate[k] = std::max(0.0f, Vary(t.rate));
    const float burst = std::max(0.0f, std::round(Vary(t.burst)));
    if (burst > 0) Spawn(k, int(burst));
  }
}

void Emitter::Emit(double from, double to) {
  for (std::size_t k = 0; k < mRate.size(); ++k) {
    mOwed[k] += double(mRate[k]) * (to - from) / 1000.0;
    const double n = std::floor(mOwed[k]);
    mOwed[k] -= n;
    if (n >= 1) Spawn(k, int(std::min(n, double(limits::kRate))));
  }
}

void Emitter::Spawn(std::size_t type, int count) {
  const TypeDef& t = mDef->types[type];
  auto& pool = mParticles[type];
  const int room = std::min(t.liveCap - int(pool.size()), kEmitterLive - mLive);
  count = std::min(count, room);
  const float dir = mDirection * kRadians;
  const float dc = std::cos(dir), ds = std::sin(dir);
  for (int i = 0; i < count; ++i) {
    float ox = 0, oy = 0;
    switch (mDef->shape) {
      case Shape::Point:
        break;
      case Shape::Line:
        ox = Signed() * 0.5f * mDef->width;
        break;
      case Shape::Circle: {
        const float r = mDef->width * std::sqrt(Uniform());
        const float a = Uniform() * 2.0f * kPi;
        ox = r * std::cos(a);
        oy = r * std::sin(a);
        break;
      }
      case Shape::Rectangle:
        ox = Signed() * 0.5f * mDef->width;
        oy = Signed() * 0.5f * mDef->height;
        break;
    }
    Particle p{};
    // Angles turn counter-clockwise on screen, y down: hence the minus signs.
    p.x = mPosition.x + ox * dc + oy * ds;
    p.y = mPosition.y - ox * ds + oy * dc;
    const float heading = (mDirection + t.angle + t.spread * Signed()) * kRadians;
    const float speed = Vary(t.speed);
    p.vx = speed * std::cos(heading);
    p.vy = -speed * std::sin(heading);
    p.gravity = Vary(t.gravity);
    p.life = std::max(1.0f, Vary(t.life));
    pool.push_back(p);
    ++mLive;
  }
}

bool Emitter::FillList(RenderedList& list) const {
  while (list.type >= 0 && std::size_t(list.type) < mParticles.size()) {
    const auto& pool = mParticles[std::size_t(list.type)];
    if (list.first >= 0 && std::size_t(list.first) < pool.size()) {
      const TypeDef& t = mDef->types[std::size_t(list.type)];
      list.count = int(std::min<std::size_t>(kMaxListParticles, pool.size() - std::size_t(list.first)));
      list.atlas = t.atlas;
      list.intense = t.additive ? 1 : 0;
      list.next = list.first;
      return true;
    }
    ++list.type;
    list.first = 0;
  }
  list.count = 0;
  return false;
}

bool Emitter::Vertices(const RenderedList& list, int index, ParticleVertices& out) const {
  if (list.type < 0 || std::size_t(list.type) >= mParticles.size()) return false;
  const auto& pool = mParticles[std::size_t(list.type)];
  if (index < 0 || std::size_t(index) >= pool.size()) return false;
  const Particle& p = pool[std::size_t(index)];
  const TypeDef& t = mDef->types[std::size_t(list.type)];
  const float at = std::clamp(p.age / p.life, 0.0f, 1.0f);
  float size[3], rgb[3], alpha[3];
  SampleKeys(t.size, at, size);
  SampleKeys(t.colour, at, rgb);
  SampleKeys(t.alpha, at, alpha);
  const float hw = size[0] * 0.5f, hh = hw * t.aspect;
  // Most particles never turn: no sine and cosine for them.
  const float r = p.rotation * kRadians;
  const float c = r == 0 ? 1.0f : std::cos(r), s = r == 0 ? 0.0f : std::sin(r);
  // Top-left, top-right, bottom-right, bottom-left with y down: clockwise on screen. A
  // rotation keeps the order, so the quad is never mirrored.
  const float dx[4] = {-hw, hw, hw, -hw};
  const float dy[4] = {-hh, -hh, hh, hh};
  const float u[4] = {t.u0, t.u1, t.u1, t.u0};
  const float v[4] = {t.v0, t.v0, t.v1, t.v1};
  for (int i = 0; i < 4; ++i) {
    out.corners[i] = {p.x + dx[i] * c - dy[i] * s, p.y + dx[i] * s + dy[i] * c, u[i], v[i]};
  }
  out.color = std::uint32_t(Channel(alpha[0])) << 24 | std::uint32_t(Channel(rgb[0])) << 16 |
              std::uint32_t(Channel(rgb[1])) << 8 | Channel(rgb[2]);
  return true;
}

}  // namespace ptc
