#pragma once
// Admission of calls into an object that is torn down while calls may still
// run on other threads: Boost.Signals2 slots (disconnecting does not wait for
// a call in progress), Java callbacks and native calls of an adapter. A call
// runs inside a Pass; `close` refuses new passes. The tear-down then waits
// for the passes of other threads only: a pass of its own thread is the call
// that started the tear-down, which must not wait for itself.
//
// Passes are counted per thread, so one thread may hold nested passes.

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace zadode {
namespace utility {

class CallGate {
 public:
  class Pass {
   public:
    // Enters the gate; an empty pass when it is closed.
    explicit Pass(CallGate& gate) : gate_(gate.admit() ? &gate : nullptr) {}
    ~Pass() {
      if (gate_ != nullptr) gate_->leave();
    }
    Pass(Pass&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;

    // False when the gate was closed: the call must do nothing.
    explicit operator bool() const noexcept { return gate_ != nullptr; }

   private:
    CallGate* gate_;
  };

  CallGate() = default;
  CallGate(const CallGate&) = delete;
  CallGate& operator=(const CallGate&) = delete;

  Pass enter() { return Pass(*this); }

  // Refuses every later pass, without waiting. Returns whether the calling
  // thread holds a pass (a tear-down from inside a call).
  bool close();
  // Refuses every later pass and waits until no other thread holds one.
  void closeAndWait();
  // Admits passes again.
  void open();
  bool isClosed() const;
  bool heldByCurrentThread() const;

  // Waits until no other thread holds a pass; the calling thread's own
  // passes are not waited for.
  void waitForOtherThreads();
  // Waits until no pass is held at all.
  void waitForAll();

 private:
  bool admit();
  void leave();

  mutable std::mutex mutex_;
  std::condition_variable left_;
  std::multiset<std::thread::id> inside_;
  bool closed_ = false;
};

}  // namespace utility
}  // namespace zadode
