// The desktop's threads: std::thread and std::condition_variable.
#include "system/platform_thread.h"

#include <system_error>

bool PlatformThread::Start(std::function<void()> body) {
  Join();
  try {
    thread_ = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool PlatformThread::Joinable() const { return thread_.joinable(); }

void PlatformThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void PlatformCondition::NotifyAll() { cv_.notify_all(); }
