#include "Platform/Window/InstanceGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The abstract address of `name`; returns its length for bind and connect.
socklen_t MakeAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace. The name is short and fixed in length.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

std::string ErrorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string InstanceGuard::SocketName(const std::string& folder) {
  // FNV-1a, 64 bits, over the folder as written without its trailing '/'.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : WithoutTrailingSlash(folder)) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[40];
  std::snprintf(text, sizeof text, "single-instance-%016llx", static_cast<unsigned long long>(hash));
  return text;
}

InstanceGuard::Result InstanceGuard::Acquire(const std::string& folder) {
  Result result;
  const std::string lockPath = WithoutTrailingSlash(folder) + "/instance.lock";
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd < 0) {
    result.error = ErrorText(("cannot open " + lockPath).c_str());
    return result;
  }

  sockaddr_un address;
  const socklen_t length = MakeAddress(SocketName(folder), address);

  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const int lockError = errno;
    ::close(lockFd);
    if (lockError != EWOULDBLOCK) {
      errno = lockError;
      result.error = ErrorText(("cannot lock " + lockPath).c_str());
      return result;
    }
    // Another instance holds the lock: any connection asks it to show its window.
    result.outcome = Outcome::OtherInstanceUnreachable;
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client >= 0) {
      if (::connect(client, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        result.outcome = Outcome::OtherInstanceRaised;
      } else {
        result.error = ErrorText("cannot reach the running instance");
      }
      ::close(client);
    } else {
      result.error = ErrorText("cannot make a socket");
    }
    return result;
  }

  // The lock is ours. Without the socket a second start still stops, it only cannot raise us.
  int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (server < 0) {
    result.error = ErrorText("cannot make a socket");
  } else if (::bind(server, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(server, 4) != 0) {
    result.error = ErrorText("cannot listen for other starts");
    ::close(server);
    server = -1;
  }
  result.outcome = Outcome::Acquired;
  result.guard.reset(new InstanceGuard(lockFd, server));
  return result;
}

InstanceGuard::~InstanceGuard() {
  if (mSocketFd >= 0) ::close(mSocketFd);
  ::close(mLockFd);  // closing the descriptor releases the lock
}

bool InstanceGuard::TakeRaiseRequest() {
  if (mSocketFd < 0) return false;
  bool requested = false;
  for (;;) {
    const int client = ::accept4(mSocketFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    ::close(client);
    requested = true;
  }
  return requested;
}

}  // namespace platform
