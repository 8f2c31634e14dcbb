// The two auto-reset events that wake the music stream thread: a block event
// each time the play position passes a notification point, and a stop event
// when the ring buffer stops. Also the hand-back that lets a mixer pulled by
// virtual time wait until the woken thread has finished its refill, so that a
// scripted run mixes the same sound every time.
#pragma once

#include <cstdint>
#include <mutex>

#include "system/platform_thread.h"

class StreamEvents {
 public:
  enum Wake : int32_t { kFailed = 0, kBlock = 1, kStop = 2 };

  // Both events unsignalled, the events open.
  void Reset();
  void SignalBlock();
  void SignalStop();
  // Waits without limit for either event and resets the one taken (the block
  // event first when both are set). kFailed once the events are closed.
  Wake Wait();
  // The thread has finished the work of the last event it took.
  void Done();
  // Waits until every block event signalled so far was taken and done, or the
  // events were closed.
  void WaitDone();
  // Closes the events: later waits fail and nobody waits for the thread.
  void Close();

 private:
  std::mutex mutex;
  PlatformCondition changed;
  bool blockSet = false;
  bool stopSet = false;
  bool closed = true;
  uint64_t signalled = 0;  // block events signalled
  uint64_t taken = 0;      // the signalled count when the thread last woke
  uint64_t done = 0;       // block events whose work is finished
};
