#include "zadode/utility/CallGate.h"

namespace zadode {
namespace utility {

bool CallGate::admit() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  inside_.insert(std::this_thread::get_id());
  return true;
}

void CallGate::leave() {
  // Notified under the lock: a waiter may free the gate as soon as it sees
  // the last pass gone, so the leaving thread touches nothing after unlocking.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = inside_.find(std::this_thread::get_id());
  if (it != inside_.end()) inside_.erase(it);
  left_.notify_all();
}

bool CallGate::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  return inside_.count(std::this_thread::get_id()) != 0;
}

void CallGate::closeAndWait() {
  close();
  waitForOtherThreads();
}

void CallGate::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = false;
}

bool CallGate::isClosed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

bool CallGate::heldByCurrentThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inside_.count(std::this_thread::get_id()) != 0;
}

void CallGate::waitForOtherThreads() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  left_.wait(lock, [&] { return inside_.size() == inside_.count(self); });
}

void CallGate::waitForAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  left_.wait(lock, [&] { return inside_.empty(); });
}

}  // namespace utility
}  // namespace zadode
