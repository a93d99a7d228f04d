#include "Platform/Particles/ParticleLibrary.h"

namespace ptc {
namespace {

// Placeholder until the reader and the simulation land: opens nothing.
class StubLibrary final : public Library {
 public:
  explicit StubLibrary(LogSink log) : mLog(std::move(log)) {}
  int OpenFile(const char*, std::size_t) override {
    if (mLog) mLog("particles: no reader yet");
    return 0;
  }
  void CloseFile(int) override {}
  bool SetCurrentFolder(int, const char*) override { return false; }
  const char* FindFirst(int, FindRecord&, int) override { return nullptr; }
  const char* FindNext(int, FindRecord&) override { return nullptr; }
  int LoadEmitter(int, const char*) override { return 0; }
  const char* GetFileName(int) override { return ""; }
  bool HasTextures(int) override { return false; }
  int GetStaticAtlasCount(int) override { return 0; }
  bool GetStaticAtlas(int, int, AtlasRecord&) override { return false; }
  int DuplicateEmitter(int) override { return 0; }
  void Free(int) override {}
  void SetInterpolationMode(int, bool) override {}
  bool IsInterpolationMode(int) override { return false; }
  double GetUpdateTime(int) override { return 0; }
  void SetLoopMode(int, int) override {}
  void SetInterrupt(int, bool) override {}
  bool IsInterrupt(int) override { return false; }
  bool InInterval(int) override { return false; }
  bool IsInterval1(int) override { return false; }
  void ToInterval1(int) override {}
  void Restart(int) override {}
  void Stop(int) override {}
  bool Update(int, double) override { return false; }
  void SetPositionMode(int, int) override {}
  void SetPosition(int, const Point&) override {}
  void GetPosition(int, Point& p) override { p = {}; }
  void SetDirection(int, const float*) override {}
  int FirstRenderedList(int, RenderedList& l) override { l = {}; return 0; }
  int NextRenderedList(RenderedList& l) override { l.count = 0; return 0; }
  bool NextParticleVertices(RenderedList&, ParticleVertices&) override { return false; }

 private:
  LogSink mLog;
};

}  // namespace

std::unique_ptr<Library> CreateLibrary(LogSink log) { return std::make_unique<StubLibrary>(std::move(log)); }

}  // namespace ptc
