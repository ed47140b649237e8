/*
 * Keeps a port's open flag and last error and announces changes as events. Failures pass through
 * recordError, which stores code and text under m_errorMutex before posting EventError. close()
 * holds m_openMutex while it calls closeImpl(), so an implementation must not lock that mutex
 * itself.
 */
#include "zadode/access/AccessPort.h"

#include "zadode/access/AccessPortException.h"

namespace zadode {
namespace access {

namespace {
// A depth rather than a flag, so nested scopes stay quiet until the outermost ends; being per
// thread, it leaves other threads' failures recorded.
thread_local int t_quietDepth = 0;
}

AccessPort::QuietErrors::QuietErrors() { ++t_quietDepth; }
AccessPort::QuietErrors::~QuietErrors() { --t_quietDepth; }

AccessPort::AccessPort(bool signalsOn)
    : QueueConnector(signalsOn), m_lineUp(false), m_lastErrorCode(0) {}

AccessPort::~AccessPort() = default;

void AccessPort::close() {
  std::lock_guard<std::mutex> lock(m_openMutex);
  if (!isOpen()) {
    closeImpl();
    return;
  }
  postEvent(EventClosing);
  closeImpl();
  postEvent(EventClosed);
}

bool AccessPort::isOpen() const { return m_lineUp.load(); }

int AccessPort::getLastErrorCode() const {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  return m_lastErrorCode;
}

std::string AccessPort::getLastErrorText() const {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  return m_lastErrorText;
}

void AccessPort::recordError(const Poco::Exception& e) {
  if (t_quietDepth > 0) return;
  setLastError(e.code() != 0 ? e.code() : AccessPortException::DefaultCode, e.displayText());
  postEvent(EventError);
}

void AccessPort::sendRefused(const Poco::Exception& reason) { recordError(reason); }

void AccessPort::setLastError(int code, const std::string& text) {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  m_lastErrorCode = code;
  m_lastErrorText = text;
}

void AccessPort::setLineUp(bool up) { m_lineUp.store(up); }

}  // namespace access
}  // namespace zadode
