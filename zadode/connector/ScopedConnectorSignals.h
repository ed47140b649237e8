#pragma once
#include "zadode/connector/AbstractPacket.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>

namespace zadode {
namespace connector {

class Connector;

// Scope guard for a service that collects received packets through the Rx
// signal for its run, also while Java has switched signals off.
//
// Guards nest: the connector counts active guards and delivers signals while
// Java's state or the count says so. The first guard of an overlapping group
// saves Java's state; when the last one ends, that state is restored (also
// when Java switched in between). After the destructor has returned the
// guard's handler is not running and will not run again, unless the
// destructor runs on the signal thread itself (then it cannot wait).
class ScopedConnectorSignals {
 public:
  using PacketHandler = std::function<void(std::shared_ptr<AbstractPacket>)>;

  explicit ScopedConnectorSignals(Connector& connector);
  ~ScopedConnectorSignals();

  ScopedConnectorSignals(const ScopedConnectorSignals&) = delete;
  ScopedConnectorSignals& operator=(const ScopedConnectorSignals&) = delete;

  // Connects the handler to the Rx signal (at the back of its slot list),
  // replacing this guard's earlier connection.
  void connectRx(PacketHandler handler);
  // Disconnects and waits for a running call of the handler (except on the
  // signal thread). The destructor does this too.
  void disconnect();

 private:
  struct Gate;
  Connector& m_connector;
  std::shared_ptr<Gate> m_gate;
  boost::signals2::connection m_connection;
};

}  // namespace connector
}  // namespace zadode
