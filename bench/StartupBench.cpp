// Start-up of the real program: from the moment it is started to the log line of its first
// presented frame that holds the main menu ("the main menu is on the screen", on stderr), in a
// copy of the program's folder that holds only the executable, "data.dat" (written by its own
// "--pack x"), "data/" and "logo/" without "logo.ini" (so no logo is shown), with a new empty
// per-user folder for every start: the first start of a new player. SDL's offscreen video
// and dummy audio. Wall time per start (manual time), with the CPU time the game had used by
// then; on every core of the machine and on the first two only (a CI-sized machine). The
// machine's processor and GL renderer go into the report's context.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kMarker = "the main menu is on the screen";
constexpr double kLimitSeconds = 60.0;

// A child process with its stdout and stderr on one pipe.
struct Child {
  pid_t pid = -1;
  int output = -1;
};

// Starts `program` with `arguments` in `workDir` under the current environment plus
// `overrides` ("NAME=value"), on CPUs 0 .. cpus-1 when `cpus` > 0.
Child Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& workDir,
            const std::vector<std::string>& overrides, int cpus) {
  // Everything the child needs is made before the fork: after it only system calls run.
  std::vector<std::string> environment = overrides;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    if (std::none_of(overrides.begin(), overrides.end(), [&](const std::string& o) { return o.rfind(name, 0) == 0; }))
      environment.push_back(text);
  }
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < cpus; ++cpu) CPU_SET(cpu, &set);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    if (cpus > 0 && sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return {};
  }
  return {pid, pipeEnds[0]};
}

// Reads what the child writes until `marker` appears (true) or the output ends or the time
// runs out (false); everything read is appended to `text`.
bool ReadUntil(const Child& child, const char* marker, double seconds, std::string& text) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  std::size_t searched = 0;
  while (Clock::now() < deadline) {
    pollfd fd{child.output, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (poll(&fd, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
    const ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.find(marker, searched) != std::string::npos) return true;
    const std::size_t keep = std::char_traits<char>::length(marker);
    searched = text.size() > keep ? text.size() - keep : 0;
  }
  return false;
}

// The rest of the output, then the exit status (-1 when it did not end normally).
int Finish(Child& child, std::string& text) {
  char buffer[4096];
  for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(child.output);
  int status = 0;
  if (waitpid(child.pid, &status, 0) != child.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// User and system CPU seconds of a running process, all its threads.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  std::size_t at = line.rfind(')');
  if (at == std::string::npos) return 0.0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(at + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (fields.size() < 13) return 0.0;
  return static_cast<double>(std::stoll(fields[11]) + std::stoll(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string Tail(const std::string& text) { return text.size() > 600 ? text.substr(text.size() - 600) : text; }

// The program's folder copied once: executable, pack, "data/" and "logo/" without its list.
struct Stage {
  bench::TempFolder folder{"td-startup-"};
  std::string program;
  std::string error;

  bool Start() {
    const fs::path build = TD_CONTENT_DIR;
    const fs::path game = folder.root() / "game";
    std::error_code failed;
    fs::create_directories(game);
    fs::create_directories(folder.root() / "elsewhere");
    program = (game / fs::path(TD_PROGRAM).filename()).string();
    fs::copy_file(TD_PROGRAM, program, failed);
    for (const char* part : {"td", "data", "logo"})
      if (!failed) fs::copy(build / part, game / part, fs::copy_options::recursive, failed);
    if (!failed && fs::exists(build / "website.url")) fs::copy_file(build / "website.url", game / "website.url", failed);
    if (failed) {
      error = "cannot copy the program's folder: " + failed.message();
      return false;
    }
    fs::remove(game / "logo/logo.ini");
    Child packer = Spawn(program, {"--pack", "x"}, (folder.root() / "elsewhere").string(), Environment("pack"), 0);
    std::string text;
    if (packer.pid < 0 || Finish(packer, text) != 0 || !fs::exists(game / "data.dat")) {
      error = "--pack x failed:\n" + Tail(text);
      return false;
    }
    // At run time the game reads its data from the pack alone.
    fs::remove_all(game / "td");
    return true;
  }

  // SDL's offscreen video, dummy audio, and a per-user folder of the given name.
  std::vector<std::string> Environment(const std::string& user) const {
    return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
            "XDG_DATA_HOME=" + (folder.root() / ("user-" + user)).string(),
            "HOME=" + (folder.root() / "home").string()};
  }
};

Stage* gStage = nullptr;
int gRun = 0;

// One start per iteration; range(0): how many CPUs the game may use (0: all).
void BM_StartupToMainMenu(benchmark::State& state) {
  Stage& stage = *gStage;
  const int cpus = static_cast<int>(state.range(0));
  double cpu = 0.0;
  for (auto _ : state) {
    const std::string user = std::to_string(++gRun);
    const auto start = Clock::now();
    Child game = Spawn(stage.program, {}, (stage.folder.root() / "elsewhere").string(), stage.Environment(user), cpus);
    if (game.pid < 0) {
      state.SkipWithError("the program did not start");
      return;
    }
    std::string text;
    const bool shown = ReadUntil(game, kMarker, kLimitSeconds, text);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (shown) cpu += CpuSeconds(game.pid);
    kill(game.pid, shown ? SIGTERM : SIGKILL);
    const int exitCode = Finish(game, text);
    fs::remove_all(stage.folder.root() / ("user-" + user));
    if (!shown || exitCode != 0) {
      std::fprintf(stderr, "start %s: %s (exit %d)\n%s\n", user.c_str(),
                   shown ? "no clean end" : "no main menu", exitCode, Tail(text).c_str());
      state.SkipWithError(shown ? "the game did not end cleanly" : "no main menu within the time limit");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToMainMenu)
    ->ArgName("cpus")
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

std::string CpuModel() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// The GL renderer string of a hidden offscreen window, as the game gets it.
std::string GlRenderer() {
  std::string name = "unknown";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return name;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  if (SDL_Window* window = SDL_CreateWindow("renderer", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
      using GetString = const unsigned char* (*)(unsigned);
      constexpr unsigned kRenderer = 0x1F01;
      if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
        if (const unsigned char* text = get(kRenderer)) name = reinterpret_cast<const char*>(text);
      SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("cpu_model", CpuModel());
  benchmark::AddCustomContext("cpus_online", std::to_string(sysconf(_SC_NPROCESSORS_ONLN)));
  benchmark::AddCustomContext("gl_renderer", GlRenderer());
  int result = 0;
  {
    Stage stage;
    if (!stage.Start()) {
      std::fprintf(stderr, "bench_startup: %s\n", stage.error.c_str());
      result = 1;
    } else {
      gStage = &stage;
      benchmark::RunSpecifiedBenchmarks();
      gStage = nullptr;
    }
  }
  benchmark::Shutdown();
  return result;
}
