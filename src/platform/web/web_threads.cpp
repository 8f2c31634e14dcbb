// Threads as fibers on the browser's one thread (Emscripten's Asyncify
// fibers). The main thread runs them from its waits; a fiber gives the
// processor back when it sleeps, waits on a condition, ends, or has used up
// its slice. Nothing here runs at the same time as anything else, so the
// state needs no lock.
#include <emscripten/emscripten.h>
#include <emscripten/fiber.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/web/web_threads.h"
#include "system/platform_thread.h"

struct Fiber {
  enum State { kReady, kSleeping, kWaiting, kDone };
  emscripten_fiber_t context{};
  std::function<void()> body;
  std::vector<uint8_t> stack;
  std::vector<uint8_t> unwindStack;
  State state = kReady;
  uint32_t wake = 0;                    // kSleeping: the clock time it wakes at
  const uint64_t* condition = nullptr;  // kWaiting: the notify count it waits on
  uint64_t seen = 0;                    // that count when it began to wait
  bool sliced = false;                  // used up its slice in this round
  std::vector<uint8_t> locals;          // its thread-local variables while swapped out
};

namespace {

// A fiber's own C stack, and the room Asyncify saves its calls in while it is
// swapped out.
constexpr size_t kStackBytes = 1u << 20;
constexpr size_t kUnwindBytes = 256u << 10;

std::vector<Fiber*> fibers;  // started and not yet joined
emscripten_fiber_t mainContext{};
std::vector<uint8_t> mainUnwind;
bool mainReady = false;
Fiber* current = nullptr;  // the fiber running now; null on the main thread
double sliceEnd = 0;
void (*clockWait)(uint32_t) = nullptr;
uint32_t (*clockTicks)() = nullptr;

// The thread-local variables, and the main thread's values while a fiber runs.
struct Local {
  void* at;
  size_t bytes;
};
std::vector<Local> locals;
std::vector<uint8_t> mainLocals;

void SaveLocals(std::vector<uint8_t>* into) {
  into->clear();
  for (const Local& l : locals) {
    const auto* p = static_cast<const uint8_t*>(l.at);
    into->insert(into->end(), p, p + l.bytes);
  }
}

void LoadLocals(const std::vector<uint8_t>& from) {
  size_t at = 0;
  for (const Local& l : locals) {
    if (at + l.bytes > from.size()) return;
    std::memcpy(l.at, from.data() + at, l.bytes);
    at += l.bytes;
  }
}

bool Reached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

void ToMain() {
  Fiber* self = current;
  current = nullptr;
  SaveLocals(&self->locals);
  LoadLocals(mainLocals);
  emscripten_fiber_swap(&self->context, &mainContext);
}

void Entry(void* arg) {
  auto* self = static_cast<Fiber*>(arg);
  self->body();
  self->body = nullptr;
  self->state = Fiber::kDone;
  // A fiber's entry must never return: it is swapped out for good here and
  // freed by its Join.
  ToMain();
}

void Resume(Fiber* f, double sliceMs) {
  if (!mainReady) {
    mainUnwind.resize(kUnwindBytes);
    emscripten_fiber_init_from_current_context(&mainContext, mainUnwind.data(), mainUnwind.size());
    mainReady = true;
  }
  f->state = Fiber::kReady;
  current = f;
  sliceEnd = emscripten_get_now() + sliceMs;
  SaveLocals(&mainLocals);
  // A fiber that has not run yet starts with the values of its creator.
  if (f->locals.empty()) f->locals = mainLocals;
  LoadLocals(f->locals);
  emscripten_fiber_swap(&mainContext, &f->context);
  current = nullptr;
}

// Wakes what is due; true when a fiber is ready and has not used up its slice.
bool AnyToRun(uint32_t now) {
  bool any = false;
  for (Fiber* f : fibers) {
    if (f->state == Fiber::kSleeping && Reached(now, f->wake)) f->state = Fiber::kReady;
    if (f->state == Fiber::kWaiting && *f->condition != f->seen) f->state = Fiber::kReady;
    any = any || (f->state == Fiber::kReady && !f->sliced);
  }
  return any;
}

}  // namespace

bool WebThreadsRun(uint32_t now, double sliceMs) {
  if (current != nullptr) return false;  // only the main thread runs fibers
  for (Fiber* f : fibers) f->sliced = false;
  while (AnyToRun(now)) {
    // A copy: a fiber may start another.
    const std::vector<Fiber*> round = fibers;
    for (Fiber* f : round) {
      if (f->state != Fiber::kReady || f->sliced) continue;
      Resume(f, sliceMs);
    }
  }
  return std::any_of(fibers.begin(), fibers.end(), [](const Fiber* f) { return f->state == Fiber::kReady; });
}

bool WebThreadsNextWake(uint32_t* when) {
  bool any = false;
  for (const Fiber* f : fibers) {
    if (f->state != Fiber::kSleeping) continue;
    if (!any || static_cast<int32_t>(f->wake - *when) < 0) *when = f->wake;
    any = true;
  }
  return any;
}

void WebThreadsSetClockWait(void (*waitUntil)(uint32_t), uint32_t (*ticks)()) {
  clockWait = waitUntil;
  clockTicks = ticks;
}

bool WebThreadsSleepUntil(uint32_t deadline) {
  if (current == nullptr) return false;
  current->state = Fiber::kSleeping;
  current->wake = deadline;
  ToMain();
  return true;
}

bool PlatformThread::Start(std::function<void()> body) {
  Join();
  auto* f = new Fiber;
  f->body = std::move(body);
  f->stack.resize(kStackBytes);
  f->unwindStack.resize(kUnwindBytes);
  emscripten_fiber_init(&f->context, Entry, f, f->stack.data(), f->stack.size(), f->unwindStack.data(),
                        f->unwindStack.size());
  fibers.push_back(f);
  fiber_ = f;
  return true;
}

bool PlatformThread::Joinable() const { return fiber_ != nullptr; }

void PlatformThread::Join() {
  if (fiber_ == nullptr) return;
  Fiber* f = fiber_;
  while (f->state != Fiber::kDone) {
    const uint32_t now = clockTicks ? clockTicks() : 0;
    WebThreadsRun(now, 4.0);
    if (f->state == Fiber::kDone) break;
    // Asleep: move the clock to its wake; waiting on something else: a
    // moment of the clock lets the others run.
    if (clockWait) clockWait(f->state == Fiber::kSleeping && !Reached(now, f->wake) ? f->wake : now + 1);
  }
  fibers.erase(std::remove(fibers.begin(), fibers.end(), f), fibers.end());
  delete f;
  fiber_ = nullptr;
}

void PlatformCondition::NotifyAll() { ++notified_; }

bool PlatformCondition::WaitOnce() {
  if (current != nullptr) {
    current->state = Fiber::kWaiting;
    current->condition = &notified_;
    current->seen = notified_;
    ToMain();
    return true;
  }
  // The main thread: the others run until they block.
  const uint64_t before = notified_;
  WebThreadsRun(clockTicks ? clockTicks() : 0, 4.0);
  return notified_ != before;
}

void PlatformThreadLocal(void* variable, size_t bytes) {
  for (const Local& l : locals)
    if (l.at == variable) return;
  locals.push_back(Local{variable, bytes});
}

void PlatformThreadSlice() {
  if (current == nullptr || emscripten_get_now() < sliceEnd) return;
  current->sliced = true;
  ToMain();
}
