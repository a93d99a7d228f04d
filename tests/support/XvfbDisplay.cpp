/*
 * Starts one Xvfb server per process and exposes the outcome as an XvfbStatus. The Server is a
 * function-local static, so the server starts on the first call to Xvfb and stops at exit. The
 * child reports its display number over a pipe, and the parent puts that number into DISPLAY for
 * the X and SDL calls that follow. ResizeXWindow and GrabXWindow reach the X window behind an SDL
 * window through SDL_GetWindowWMInfo, and they work only when SDL runs on X11.
 */
#include "tests/support/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

namespace test {
namespace {

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  // Without PATH the search covers /usr/bin and /bin. An empty entry means the current folder, as
  // it does in a shell.
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

class Server {
 public:
  Server() {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
      mStatus.why = "Xvfb is not installed";
      return;
    }
    mStatus.installed = true;
    int fds[2];
    // Close-on-exec keeps both ends out of the server once it is exec'd; the write end reaches it
    // only through the dup2 to descriptor 3.
    if (pipe2(fds, O_CLOEXEC) != 0) {
      mStatus.why = std::string("pipe: ") + std::strerror(errno);
      return;
    }
    const pid_t parent = getpid();
    mPid = fork();
    if (mPid == 0) {
      // The server ends with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have died before prctl took effect, in which case no signal would ever
      // come, so the child quits.
      if (getppid() != parent) _exit(1);
      dup2(fds[1], 3);  // without close-on-exec
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      // With the constants this gives "1280x1024x24".
      const std::string screen = std::to_string(kXvfbWidth) + "x" + std::to_string(kXvfbHeight) + "x24";
      execl(program.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      // Reached only when execl fails.
      _exit(127);
    }
    // With the parent's copy closed, read sees end-of-file once the child exits instead of waiting
    // out the timeout.
    close(fds[1]);
    if (mPid < 0) {
      close(fds[0]);
      mStatus.why = std::string("fork: ") + std::strerror(errno);
      return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      mStatus.why = "Xvfb did not start";
      return;
    }
    mStatus.display = ":" + number;
    // Overwrites any DISPLAY already set, so later X clients in the process use this server.
    setenv("DISPLAY", mStatus.display.c_str(), 1);
  }

  ~Server() {
    // There is nothing to stop when fork was never reached or failed.
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    // Reaps the child so no zombie is left behind.
    waitpid(mPid, nullptr, 0);
  }

  const XvfbStatus& Result() const { return mStatus; }

 private:
  pid_t mPid = -1;
  XvfbStatus mStatus;
};

bool Info(SDL_Window* window, SDL_SysWMinfo& info) {
  // SDL_GetWindowWMInfo requires the caller's SDL version to be filled in first.
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

const XvfbStatus& Xvfb() {
  static const Server server;
  return server.Result();
}

bool ResizeXWindow(SDL_Window* window, std::int32_t width, std::int32_t height) {
  SDL_SysWMinfo info;
  if (!Info(window, info)) return false;
  XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  // Blocks until the server has handled the resize.
  XSync(info.info.x11.display, False);
  return true;
}

bool GrabXWindow(SDL_Window* window, std::vector<std::uint32_t>& pixels, std::int32_t& width, std::int32_t& height) {
  SDL_SysWMinfo info;
  if (!Info(window, info)) return false;
  ::Display* display = info.info.x11.display;
  // Flushes and waits for pending requests, so the picture includes everything drawn so far.
  XSync(display, False);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  width = attributes.width;
  height = attributes.height;
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // A 24-bit true-colour screen: red, green and blue from the high byte down.
      const unsigned long pixel = XGetPixel(image, x, y);
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          0xFF000000u | static_cast<std::uint32_t>(pixel & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace test
