#pragma once
// One running instance per user-data folder: a lock file in the folder, and a local socket
// (abstract namespace, named from a hash of the folder, so no path length limit applies)
// through which a second start asks the running instance to show its window.

#include <memory>
#include <string>

namespace platform {

class InstanceGuard {
 public:
  enum class Outcome {
    Acquired,                  // this is the only instance; `guard` holds the lock
    OtherInstanceRaised,       // another instance runs and was asked to show itself
    OtherInstanceUnreachable,  // another instance holds the lock but did not answer
    Failed,                    // the lock file could not be used; `error` says why
  };
  struct Result {
    Outcome outcome = Outcome::Failed;
    std::unique_ptr<InstanceGuard> guard;
    std::string error;
  };

  // `folder`: the user-data folder (UTF-8, with or without a trailing '/').
  static Result Acquire(const std::string& folder);

  ~InstanceGuard();  // releases the lock and the socket; the lock file stays
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // True when another start has asked for this instance's window since the last call.
  // Never blocks.
  bool TakeRaiseRequest();

  // The socket's name in the abstract namespace (without the leading zero byte).
  static std::string SocketName(const std::string& folder);

 private:
  InstanceGuard(int lockFd, int socketFd) : mLockFd(lockFd), mSocketFd(socketFd) {}

  int mLockFd;
  int mSocketFd;
};

}  // namespace platform
