/*
 * Runs one body function on a named thread and lets other threads ask it to stop, wait for it or
 * let it go. The handle and the running thread share one State, so the state lives until the last
 * of them lets go. Stopping is cooperative: requestStop sets a mark, and the body has to look at
 * it through stopRequested or waitForStop and return.
 */
#include "zadode/connector/CallbackThread.h"

#include "zadode/connector/KitLog.h"

#include <Poco/Format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace zadode {
namespace connector {

namespace {
const char* const kLogger = "zadode.connector.CallbackThread";
std::atomic<int> g_nextId{1};
}  // namespace

// The name, body and id are set before the thread exists and then read without the lock; stop,
// running, thread and threadId are guarded by the mutex.
struct CallbackThread::State {
  std::string name;
  Body body;
  int id = 0;
  std::mutex mutex;
  std::condition_variable cv;
  bool stop = false;
  bool running = false;
  std::thread thread;
  std::thread::id threadId;
};

CallbackThread::CallbackThread(std::string name, Body body) : m_state(std::make_shared<State>()) {
  m_state->name = std::move(name);
  m_state->body = std::move(body);
  m_state->id = g_nextId.fetch_add(1);
}

CallbackThread::CallbackThread(std::shared_ptr<State> state) : m_state(std::move(state)) {}

CallbackThread::~CallbackThread() {
  if (!m_state) return;
  requestStop();
  if (isCurrent()) {
    detach();
  } else {
    join();
  }
}

void CallbackThread::start() {
  std::shared_ptr<State> state = m_state;
  std::lock_guard<std::mutex> lock(state->mutex);
  // A thread that has ended but was not joined is still joinable, so a restart takes effect only
  // after join or detach.
  if (state->thread.joinable()) return;
  state->stop = false;
  state->running = true;
  // The body gets a handle that shares the state but does not own the
  // thread, so the body can ask for its stop mark without a cycle.
  state->thread = std::thread([state]() {
    CallbackThread self(state);
    // The name shows in ps, top, perf and /proc/<pid>/task/*/comm (at most 15 characters).
    ::pthread_setname_np(::pthread_self(), state->name.substr(0, 15).c_str());
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   Poco::format("Callback thread running [id %d, %s]", state->id, state->name));
    try {
      state->body(self);
    } catch (const std::exception& e) {
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                     Poco::format("Callback thread %s ended by an exception: %s", state->name, std::string(e.what())));
    } catch (...) {
      ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_ERROR,
                     Poco::format("Callback thread %s ended by an unknown exception", state->name));
    }
    {
      std::lock_guard<std::mutex> l(state->mutex);
      state->running = false;
    }
    state->cv.notify_all();
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   Poco::format("Callback thread stopped [id %d, name %s]", state->id, state->name));
    // Emptying the handle makes its destructor return at once. Otherwise it would find itself on
    // its own thread and detach it, and a later join by the owner would no longer wait.
    self.m_state.reset();
  });
  // Stored while the mutex is still held, so isCurrent called from the new body waits until the id
  // is there.
  state->threadId = state->thread.get_id();
}

void CallbackThread::requestStop() {
  bool log = false;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Only the first request to a running thread is logged; the destructor's repeat stays silent.
    if (!m_state->stop && m_state->running) log = true;
    m_state->stop = true;
  }
  m_state->cv.notify_all();
  if (log) {
    ZADODE_KIT_LOG(kLogger, Poco::Message::PRIO_INFORMATION,
                   Poco::format("Callback thread stop requested [id %d, %s]", m_state->id, m_state->name));
  }
}

bool CallbackThread::stopRequested() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->stop;
}

bool CallbackThread::waitForStop(long milliseconds) {
  std::unique_lock<std::mutex> lock(m_state->mutex);
  // Zero or a negative time only polls the mark. The predicate below returns at once when the stop
  // came before the wait, and ignores spurious wake-ups.
  if (milliseconds > 0) {
    m_state->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_state->stop; });
  }
  return m_state->stop;
}

void CallbackThread::join() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->thread.joinable() || m_state->threadId == std::this_thread::get_id()) return;
    // The thread is moved out and joined without the lock, because the ending thread needs that
    // mutex to clear its running flag; joining under it would deadlock.
    t = std::move(m_state->thread);
  }
  t.join();
}

void CallbackThread::detach() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  if (m_state->thread.joinable()) m_state->thread.detach();
}

bool CallbackThread::isCurrent() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->threadId == std::this_thread::get_id();
}

bool CallbackThread::isRunning() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->running;
}

int CallbackThread::id() const { return m_state->id; }

const std::string& CallbackThread::name() const { return m_state->name; }

}  // namespace connector
}  // namespace zadode
