// The game's own threads (the screen fade, the music stream, the controller
// poll, the sound font loader, the hint search and the editor's check) and
// the one wait they share with the main thread.
//
// On the desktop a PlatformThread is a std::thread and a PlatformCondition a
// condition variable. Where the platform has no threads (the browser build),
// a PlatformThread is a fiber on the main thread: it runs while the main
// thread waits for the clock (PlatformWaitUntil), until it sleeps
// (PlatformSleep), waits on a condition, ends, or has used up its slice of
// processor time (PlatformThreadSlice). The code that uses them is the same
// in both builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <thread>
#endif

class PlatformThread {
 public:
  PlatformThread() = default;
  ~PlatformThread() { Join(); }
  PlatformThread(const PlatformThread&) = delete;
  PlatformThread& operator=(const PlatformThread&) = delete;

  // Starts `body`. False when no thread can be had (the body has not run).
  bool Start(std::function<void()> body);
  // Whether a started thread has not been joined yet.
  bool Joinable() const;
  // Waits until the body has returned.
  void Join();

 private:
#ifdef __EMSCRIPTEN__
  struct Fiber* fiber_ = nullptr;
#else
  std::thread thread_;
#endif
};

// A condition waited for under a std::mutex, as std::condition_variable.
class PlatformCondition {
 public:
  template <class Predicate>
  void Wait(std::unique_lock<std::mutex>& lock, Predicate ready) {
#ifdef __EMSCRIPTEN__
    while (!ready()) {
      lock.unlock();
      const bool progressed = WaitOnce();
      lock.lock();
      // Nothing left that could make it true: waiting on would never end.
      if (!progressed && !ready()) return;
    }
#else
    cv_.wait(lock, ready);
#endif
  }
  void NotifyAll();

 private:
#ifdef __EMSCRIPTEN__
  // One turn: the calling fiber waits for a notify; on the main thread the
  // other fibers run until they block. False when nothing ran.
  bool WaitOnce();
  uint64_t notified_ = 0;
#else
  std::condition_variable cv_;
#endif
};

// A thread_local variable (of plain bytes) that fibers standing in for threads
// must keep apart as threads do: registered before any thread starts, it is
// put away and brought back with each switch between fibers, and a new fiber
// starts with the values its creator had. Threads need nothing of it.
#ifdef __EMSCRIPTEN__
void PlatformThreadLocal(void* variable, size_t bytes);
#else
inline void PlatformThreadLocal(void*, size_t) {}
#endif

// A long computation on a thread of its own calls this now and then: where
// threads are fibers it gives the main thread back once the fiber's slice (a
// few milliseconds) is used up; on the desktop it does nothing.
#ifdef __EMSCRIPTEN__
void PlatformThreadSlice();
#else
inline void PlatformThreadSlice() {}
#endif
