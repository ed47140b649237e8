#include "zadode/connector/Connector.h"

#include "zadode/connector/CallbackThread.h"
#include "zadode/connector/KitLog.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <vector>

namespace zadode {
namespace connector {

namespace detail {

namespace {
const char* const kLogger = "zadode.connector.Connector";
const char* const kThreadName = "Notification";
}  // namespace

struct Notification {
  bool isEvent;
  int direction;
  std::shared_ptr<AbstractPacket> packet;
  unsigned long event;
};

// One signal thread's marks, guarded by the hub's mutex.
struct WorkerState {
  bool stop = false;               // end after the current pass
  std::atomic<bool> abort{false};  // end after the current slot
  bool done = false;               // the thread has left its loop
};

// Everything the signal thread touches. Shared between the connector and its
// signal threads, so a connector destroyed from inside a slot (its last
// holder let go there) leaves the running thread valid memory to finish on.
struct SignalHub {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Notification> queue;
  // Received packets in `queue` (the receive thread's flow control counts
  // only these).
  std::size_t receivedQueued = 0;
  // Entries at the front of `queue` that belong to the running pass: a stop
  // from another thread lets the thread deliver these before it ends.
  std::size_t passLeft = 0;
  bool queuing = false;
  // The receive thread waits for room in `queue`, to be woken once
  // `receivedQueued` is at most `roomLevel`.
  bool roomWanted = false;
  std::size_t roomLevel = 0;
  std::condition_variable roomCv;
  // The thread stopped last; the next thread delivers only once it is done,
  // so two signal threads never deliver at the same time.
  std::shared_ptr<WorkerState> lastStopped;
  std::vector<std::shared_ptr<SignalWorker>> retired;  // stopped from their own thread
  Connector::PacketSignal rx;
  Connector::PacketSignal tx;
  Connector::PacketSignal all;
  Connector::EventSignal events;
};

struct SignalWorker {
  std::shared_ptr<WorkerState> state;
  std::unique_ptr<CallbackThread> thread;
};

namespace {

thread_local const SignalHub* tl_currentHub = nullptr;

template <typename Fn>
void guardedSlotCall(Fn&& fn) {
  try {
    fn();
  } catch (const Poco::Exception& e) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, "Signal handler failed: " + e.displayText());
  } catch (const std::exception& e) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, std::string("Signal handler failed: ") + e.what());
  } catch (...) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR, "Signal handler failed: unknown exception");
  }
}

// A slot that throws ends that one emission (the remaining slots of the
// signal miss this notification); the exception is logged and the thread goes
// on. The combined signal follows the direction's own signal unless a slot
// stopped this thread meanwhile.
void deliver(SignalHub& hub, const WorkerState& st, const Notification& n) {
  if (n.isEvent) {
    guardedSlotCall([&] { hub.events(n.event); });
    return;
  }
  guardedSlotCall([&] { (n.direction == AbstractPacket::Received ? hub.rx : hub.tx)(n.packet); });
  if (st.abort) return;
  guardedSlotCall([&] { hub.all(n.packet); });
}

// Drops every entry of the queue behind the first `keep`.
void truncateQueue(SignalHub& hub, std::size_t keep) {
  while (hub.queue.size() > keep) {
    const Notification& n = hub.queue.back();
    if (!n.isEvent && n.direction == AbstractPacket::Received && hub.receivedQueued > 0) --hub.receivedQueued;
    hub.queue.pop_back();
  }
}

// A notification taken off the queue; tells a receive thread that waits for
// room when there is some.
Notification takeFront(SignalHub& hub) {
  Notification n = std::move(hub.queue.front());
  hub.queue.pop_front();
  if (hub.passLeft > 0) --hub.passLeft;
  if (!n.isEvent && n.direction == AbstractPacket::Received && hub.receivedQueued > 0) --hub.receivedQueued;
  if (hub.roomWanted && hub.receivedQueued <= hub.roomLevel) hub.roomCv.notify_one();
  return n;
}

// Delivers one notification at a time, taken off the queue as it goes, so
// room for the receive thread opens with every slot call. A pass is what was
// queued when it began; a stop from another thread ends the thread after its
// pass, a stop from its own slot (abort) after that slot. With nothing queued
// the thread sleeps until a notification or a stop comes: an idle port wakes
// no thread.
void runWorker(const std::shared_ptr<SignalHub>& hub, const std::shared_ptr<WorkerState>& st,
               std::shared_ptr<WorkerState> predecessor) {
  tl_currentHub = hub.get();
  std::unique_lock<std::mutex> lock(hub->mutex);
  if (predecessor) {
    hub->cv.wait(lock, [&] { return predecessor->done || st->stop; });
    predecessor.reset();
  }
  while (!st->abort) {
    if (hub->passLeft == 0) {
      if (st->stop) break;
      if (hub->queue.empty()) {
        hub->cv.wait(lock, [&] { return st->stop || !hub->queue.empty(); });
        continue;
      }
      hub->passLeft = hub->queue.size();
    }
    Notification n = takeFront(*hub);
    lock.unlock();
    deliver(*hub, *st, n);
    n.packet.reset();  // the packet goes before the lock is taken again
    lock.lock();
  }
  st->done = true;
  lock.unlock();
  hub->cv.notify_all();
  tl_currentHub = nullptr;
}

}  // namespace
}  // namespace detail

using detail::SignalHub;
using detail::SignalWorker;
using detail::WorkerState;

Connector::Connector(bool signalsOn)
    : m_hub(std::make_shared<SignalHub>()),
      m_requested(signalsOn),
      m_guards(0),
      m_savedRequested(signalsOn),
      m_shutDown(false),
      m_sem(1, 1) {
  std::unique_lock<std::mutex> lock(m_switchMutex);
  applySignalState(lock);
}

Connector::~Connector() { shutdownSignals(); }

Connector::PacketSignal& Connector::getPacketSignalRx() { return m_hub->rx; }
Connector::PacketSignal& Connector::getPacketSignalTx() { return m_hub->tx; }
Connector::PacketSignal& Connector::getPacketSignal() { return m_hub->all; }
Connector::EventSignal& Connector::getEventSignal() { return m_hub->events; }

void Connector::enableSignals(bool on) {
  std::unique_lock<std::mutex> lock(m_switchMutex);
  m_requested = on;
  if (m_guards > 0) return;  // the last guard restores the state of its group
  applySignalState(lock);
}

bool Connector::areSignalsEnabled() const {
  std::lock_guard<std::mutex> lock(m_switchMutex);
  return !m_shutDown && (m_requested || m_guards > 0);
}

bool Connector::isSignalThread() const { return detail::tl_currentHub == m_hub.get(); }

void Connector::acquireSignalGuard() {
  std::unique_lock<std::mutex> lock(m_switchMutex);
  if (m_guards == 0) m_savedRequested = m_requested;
  ++m_guards;
  applySignalState(lock);
}

void Connector::releaseSignalGuard() {
  std::unique_lock<std::mutex> lock(m_switchMutex);
  if (m_guards == 0) return;
  if (--m_guards == 0) {
    m_requested = m_savedRequested;
    applySignalState(lock);
  }
}

void Connector::applySignalState(std::unique_lock<std::mutex>& lock) {
  const bool wanted = !m_shutDown && (m_requested || m_guards > 0);
  SignalHub& hub = *m_hub;
  if (wanted) {
    if (m_worker) return;
    auto state = std::make_shared<WorkerState>();
    std::shared_ptr<WorkerState> predecessor;
    std::vector<std::shared_ptr<SignalWorker>> finished;
    {
      std::lock_guard<std::mutex> hubLock(hub.mutex);
      hub.queuing = true;
      if (hub.lastStopped && !hub.lastStopped->done) predecessor = hub.lastStopped;
      // Threads stopped from inside a slot that have ended since.
      auto ended = std::stable_partition(hub.retired.begin(), hub.retired.end(),
                                         [](const std::shared_ptr<SignalWorker>& w) { return !w->state->done; });
      finished.assign(ended, hub.retired.end());
      hub.retired.erase(ended, hub.retired.end());
    }
    for (auto& w : finished) {
      if (!w->thread->isCurrent()) w->thread->join();  // has left its loop: returns at once
    }
    auto worker = std::make_shared<SignalWorker>();
    worker->state = state;
    std::shared_ptr<SignalHub> hubRef = m_hub;
    worker->thread.reset(new CallbackThread(
        detail::kThreadName, [hubRef, state, predecessor](CallbackThread&) { detail::runWorker(hubRef, state, predecessor); }));
    worker->thread->start();
    m_worker = worker;
    return;
  }
  // Off. From a signal thread nothing is joined (that thread ends after its
  // current slot); from any other thread every signal thread of the port,
  // also one that was stopped from inside a slot earlier, is joined, so no
  // handler runs once this returns.
  const bool onSignalThread = isSignalThread();
  std::shared_ptr<SignalWorker> worker = std::move(m_worker);
  std::vector<std::shared_ptr<SignalWorker>> toJoin;
  // Mark the thread's stop before its loop can see the hub's stop flag, so
  // the stop request is logged while the thread still runs.
  if (worker) worker->thread->requestStop();
  {
    std::lock_guard<std::mutex> hubLock(hub.mutex);
    hub.queuing = false;
    // The running pass is still delivered, unless the switch comes from a
    // slot: then the thread ends after that slot.
    if (onSignalThread) hub.passLeft = 0;
    detail::truncateQueue(hub, hub.passLeft);
    if (worker) {
      worker->state->stop = true;
      if (onSignalThread) worker->state->abort = true;
      hub.lastStopped = worker->state;
      hub.retired.push_back(worker);
    }
    if (!onSignalThread) toJoin.swap(hub.retired);
  }
  hub.cv.notify_all();
  hub.roomCv.notify_all();
  if (toJoin.empty()) return;
  lock.unlock();
  for (auto& w : toJoin) w->thread->join();
  lock.lock();
}

void Connector::shutdownSignals() {
  std::vector<std::shared_ptr<SignalWorker>> workers;
  {
    std::lock_guard<std::mutex> lock(m_switchMutex);
    if (m_shutDown) return;
    m_shutDown = true;
    std::lock_guard<std::mutex> hubLock(m_hub->mutex);
    m_hub->queuing = false;
    m_hub->passLeft = 0;
    detail::truncateQueue(*m_hub, 0);
    workers.swap(m_hub->retired);
    if (m_worker) workers.push_back(std::move(m_worker));
    for (auto& w : workers) {
      w->thread->requestStop();
      w->state->stop = true;
      w->state->abort = true;
    }
  }
  m_hub->cv.notify_all();
  m_hub->roomCv.notify_all();
  for (auto& w : workers) {
    if (w->thread->isCurrent()) {
      w->thread->detach();
    } else {
      w->thread->join();
    }
  }
}

void Connector::waitSem() { m_sem.wait(); }

void Connector::setSem() { m_sem.set(); }

namespace {
// Appends to the notification FIFO while signals are on. Nothing is dropped
// here: the receive thread asked for room before it took the frame.
void enqueue(SignalHub& hub, detail::Notification n, bool wake) {
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (!hub.queuing) return;
    if (!n.isEvent && n.direction == AbstractPacket::Received) ++hub.receivedQueued;
    hub.queue.push_back(std::move(n));
  }
  if (wake) hub.cv.notify_all();  // a successor thread may wait on it too
}
}  // namespace

bool Connector::awaitReceiveRoom(const std::function<std::size_t()>& bound, unsigned int milliseconds) {
  SignalHub& hub = *m_hub;
  std::unique_lock<std::mutex> lock(hub.mutex);
  const auto room = [&] { return !hub.queuing || hub.receivedQueued < bound(); };
  if (room()) return true;
  if (milliseconds == 0) return false;
  struct RoomWanted {
    SignalHub& hub;
    ~RoomWanted() { hub.roomWanted = false; }
  } roomWanted{hub};
  hub.roomWanted = true;
  // First a batch of room (or whatever room there is after a short wait),
  // then any room until the time is up.
  const unsigned int batchWait = std::min(milliseconds, static_cast<unsigned int>(RoomBatchWait));
  const std::size_t first = bound();
  hub.roomLevel = first - std::min(first, RoomBatch);
  hub.roomCv.wait_for(lock, std::chrono::milliseconds(batchWait),
                      [&] { return !hub.queuing || hub.receivedQueued <= hub.roomLevel || bound() != first; });
  if (room()) return true;
  if (batchWait == milliseconds) return false;
  hub.roomLevel = first - 1;
  return hub.roomCv.wait_for(lock, std::chrono::milliseconds(milliseconds - batchWait), room);
}

void Connector::receiveBoundRaised() {
  // Under the hub's lock, so a receive thread between its check and its
  // wait does not miss the wake-up.
  { std::lock_guard<std::mutex> lock(m_hub->mutex); }
  m_hub->roomCv.notify_all();
}

void Connector::postPacket(const std::shared_ptr<AbstractPacket>& packet, int direction, bool wake) {
  if (packet) enqueue(*m_hub, detail::Notification{false, direction, packet, 0}, wake);
}

void Connector::postEvent(unsigned long event) {
  enqueue(*m_hub, detail::Notification{true, 0, nullptr, event}, true);
}

void Connector::wakeSignalThread() {
  {
    std::lock_guard<std::mutex> lock(m_hub->mutex);
    if (m_hub->queue.empty()) return;
  }
  m_hub->cv.notify_all();
}

}  // namespace connector
}  // namespace zadode
