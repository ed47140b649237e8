#pragma once
#include "zadode/connector/QueueConnector.h"

#include <Poco/Exception.h>

#include <atomic>
#include <mutex>
#include <string>

namespace zadode {
namespace access {

// A connector on a line that opens and closes, with the last error it met.
class AccessPort : public connector::QueueConnector {
 public:
  explicit AccessPort(bool signalsOn = true);
  ~AccessPort() override;

  // If the line is open: event 3, the line closed and the receive thread
  // ended, event 4. Otherwise nothing (a line lost under the port is
  // released quietly).
  void close();
  // True while the line is open and usable.
  bool isOpen() const;

  // The last failure: its code (4096 in place of 0) and display text.
  int getLastErrorCode() const;
  std::string getLastErrorText() const;

 protected:
  // Ends the line and the receive thread; safe to call when nothing is open.
  virtual void closeImpl() = 0;
  // A refused send is a failure of the port: recorded, event 0.
  void sendRefused(const Poco::Exception& reason) override;
  // Records the failure as the last error and emits event 0 (not within a
  // QuietErrors scope on this thread).
  void recordError(const Poco::Exception& e);
  // Within its scope the calling thread's failures are not recorded one by
  // one: an operation made of several steps (open) records its own once.
  class QuietErrors {
   public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
  };
  void setLastError(int code, const std::string& text);
  void setLineUp(bool up);

  std::mutex m_openMutex;  // serialises open and close

 private:
  std::atomic<bool> m_lineUp;
  mutable std::mutex m_errorMutex;
  int m_lastErrorCode;
  std::string m_lastErrorText;
};

}  // namespace access
}  // namespace zadode
