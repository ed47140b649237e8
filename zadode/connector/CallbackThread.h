#pragma once
#include <functional>
#include <memory>
#include <string>

namespace zadode {
namespace connector {

// A named kit thread running one body function. It logs its start, the
// request to stop and its end at information priority on
// "zadode.connector.CallbackThread". No exception leaves the body: it is
// logged and the thread ends.
//
// The running thread keeps its own share of the thread's state, so a handle
// may be destroyed (or detached) from inside the body without harm: a thread
// never joins itself.
class CallbackThread {
 public:
  using Body = std::function<void(CallbackThread&)>;

  CallbackThread(std::string name, Body body);
  // Requests a stop and joins, unless called on the thread itself (then the
  // thread is detached and ends on its own).
  ~CallbackThread();

  CallbackThread(const CallbackThread&) = delete;
  CallbackThread& operator=(const CallbackThread&) = delete;

  void start();
  // Sets the stop mark and wakes waitForStop; the body decides when to end.
  void requestStop();
  bool stopRequested() const;
  // Waits up to `milliseconds` for a stop request; true when one is pending.
  bool waitForStop(long milliseconds);
  // Waits for the thread to end; does nothing on the thread itself or when
  // the thread was never started.
  void join();
  // Lets the thread end on its own.
  void detach();
  // True when called on this thread.
  bool isCurrent() const;
  bool isRunning() const;

  int id() const;
  const std::string& name() const;

 private:
  struct State;
  // The body's own handle: shares the state, owns nothing.
  explicit CallbackThread(std::shared_ptr<State> state);
  std::shared_ptr<State> m_state;
};

}  // namespace connector
}  // namespace zadode
