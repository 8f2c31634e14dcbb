// The millisecond clock, real or virtual.
//
// Under the virtual clock time stands still until the main thread waits; a
// wait moves the clock straight to its deadline. Threads that sleep by this
// clock (the threaded screen fade, the music stream) take part in it: when the
// main thread moves the clock past a sleeper's deadline it stops there, lets
// the sleeper run until it sleeps again or leaves, and only then goes on. So a
// scripted run interleaves every thread the same way, run after run.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

std::atomic<bool> virtualMode{false};
std::atomic<uint32_t> virtualNow{0};
std::mutex clockMutex;
std::condition_variable clockCv;
std::multiset<uint32_t> sleepers;  // deadlines of sleeping participants
int awakeParticipants = 0;
void (*advanceHook)(uint32_t) = nullptr;

const auto realStart = std::chrono::steady_clock::now();

uint32_t RealTicks() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart).count();
  // Start a little way in so that nothing can mistake 0 for "never".
  return static_cast<uint32_t>(ms) + 1000u;
}

bool Reached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// Virtual: moves the clock to `target`, stopping at every sleeper deadline on
// the way until every participant is asleep again or gone.
void VirtualAdvance(uint32_t target) {
  std::unique_lock<std::mutex> lock(clockMutex);
  for (;;) {
    // Every participant asleep (or none left) and no sleeper still due.
    clockCv.wait(lock, [] {
      if (awakeParticipants != 0) return false;
      for (uint32_t d : sleepers)
        if (Reached(virtualNow.load(), d)) return false;
      return true;
    });
    const uint32_t now = virtualNow.load();
    if (Reached(now, target)) return;
    uint32_t next = target;
    for (uint32_t d : sleepers)
      if (static_cast<int32_t>(d - next) < 0) next = d;
    virtualNow.store(next);
    if (advanceHook) {
      lock.unlock();
      advanceHook(next);
      lock.lock();
    }
    clockCv.notify_all();
  }
}

}  // namespace

void ClockSetVirtual(bool on) {
  virtualMode.store(on);
  virtualNow.store(1000u);
}
void PlatformSetClockAdvanceHook(void (*hook)(uint32_t now)) { advanceHook = hook; }

uint32_t PlatformTicks() { return virtualMode.load() ? virtualNow.load() : RealTicks(); }

void ClockAdvanceVirtual(uint32_t ms) {
  if (virtualMode.load()) VirtualAdvance(virtualNow.load() + ms);
}

void PlatformWaitUntil(uint32_t deadline) {
  if (virtualMode.load()) {
    VirtualAdvance(deadline);
    return;
  }
  const int32_t left = static_cast<int32_t>(deadline - RealTicks());
  if (left <= 0) return;
  // The moment the clock reads `deadline`: sleep until just before it, then
  // spin the last fraction of a millisecond, so a waiting loop costs almost
  // nothing yet still wakes on its millisecond.
  const auto now = std::chrono::steady_clock::now();
  const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - realStart).count();
  const auto target = realStart + std::chrono::milliseconds(nowMs + left);
  const auto wake = target - std::chrono::microseconds(300);
  if (wake > now && target - now < std::chrono::seconds(60)) std::this_thread::sleep_until(wake);
  while (static_cast<int32_t>(deadline - RealTicks()) > 0) std::this_thread::yield();
}

void PlatformSleep(uint32_t ms) {
  if (!virtualMode.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  std::unique_lock<std::mutex> lock(clockMutex);
  const uint32_t deadline = virtualNow.load() + ms;
  auto it = sleepers.insert(deadline);
  --awakeParticipants;
  clockCv.notify_all();
  clockCv.wait(lock, [&] { return Reached(virtualNow.load(), deadline); });
  sleepers.erase(it);
  ++awakeParticipants;
  clockCv.notify_all();
}

void PlatformClockJoin() {
  std::lock_guard<std::mutex> lock(clockMutex);
  ++awakeParticipants;
}

void PlatformClockLeave() {
  std::lock_guard<std::mutex> lock(clockMutex);
  --awakeParticipants;
  clockCv.notify_all();
}
