#pragma once
// LocalisationReport: listens on a KNX port for the localisation reports of
// radio devices and keeps the devices in localisation mode while it listens.
//
// A report is an L_Data.ind (0x29) with APCI 0x3DB, interface object type 18,
// property 61 and exactly three test-info octets (one not interpreted, then
// the channel number, big-endian). Each accepted report calls the callback
// with (source individual address, channel number) on the port's signal
// thread, so only while signals are on. Anything else is dropped silently.
//
// With the renewal timer started, the localisation mode is switched on at
// once and again every 180 s (on the renewal thread that all reports share,
// RenewalSchedule; WriteLocalisationMode on a service port of its own,
// skipped while the port is closed; a failed renewal is dropped and the
// period goes on, also while signals are off). Stopping the timer waits for
// a renewal of this report in progress, never for a period, and then
// switches the mode off; once a timer was started every later stop, connect
// and destruction sends that switch-off.
//
// While the port's transmit thread runs, each switch, on or off, is queued
// once for that thread and not confirmed (a queue-only service port): it
// goes out at the thread's pace, and neither a stop nor the renewal of a
// report on another port waits for it. Without the thread each switch needs
// its confirmation, and a failed switch-off raises.
//
// After disconnect() or the destructor has returned, no callback runs any
// more, except when they are called from inside the callback itself: they
// do not wait for their own handler, and nothing of this object is touched
// after the callback returns, so the callback may destroy the object.
// A connect() that fails (no port, a failed switch-off of the previous
// renewal, no renewal thread) leaves the object disconnected and
// raises the failure.
//
//   LocalisationReport report(callback, port, true);   // listening, renewal on
//   report.disconnect();                                // renewal off, switch-off sent
//
// Not thread-safe for its callers: one thread at a time calls connect,
// disconnect, the timer operations and the destructor.

#include "services/report/RenewalSchedule.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>

namespace zadode {
namespace access {
class KnxPort;
}
namespace connector {
class AbstractPacket;
}

namespace services {

class LocalisationReport {
public:
    // (individual address of the reporting device, channel number)
    typedef std::function<void(unsigned short, unsigned short)> Callback;

    static constexpr long RenewalPeriod = 180000; // milliseconds

    LocalisationReport();
    LocalisationReport(Callback callback, std::shared_ptr<access::KnxPort> port, bool startTimer);
    ~LocalisationReport();
    LocalisationReport(const LocalisationReport&) = delete;
    LocalisationReport& operator=(const LocalisationReport&) = delete;

    // Stops what runs (switch-off when a timer was ever started), then
    // listens on the port with this callback; with startTimer the renewal
    // starts. An empty callback is logged as a warning and accepted.
    void connect(Callback callback, std::shared_ptr<access::KnxPort> port, bool startTimer);
    // Stops the renewal (with its switch-off), then stops listening. A failed
    // switch-off raises and leaves the object listening.
    void disconnect();

    void startTimer();
    // Stops the renewal (with its switch-off); keeps listening.
    void stopTimer();

    // One switch of the localisation mode over the port, if it is open.
    void writeLocalisationMode(bool enable);

    // One renewal: the switch-on; a failure is dropped.
    void onTimer();
    // The acceptance rule and the callback for one received packet.
    void onPacket(std::shared_ptr<connector::AbstractPacket> packet);

    // Not reachable from Java: a shorter renewal period for tests. Applies
    // from the next startTimer().
    void setRenewalPeriod(long milliseconds);

private:
    struct Listener;

    void stopRenewal();
    void endRenewal();
    void stopListening();

    Callback callback_;
    std::shared_ptr<access::KnxPort> port_;
    bool timerStarted_;
    long renewalPeriod_;
    // The running renewal; null while none runs.
    RenewalSchedule::Handle renewal_;
    // Shared with the receive slot, which keeps it alive while it runs.
    std::shared_ptr<Listener> listener_;
    boost::signals2::scoped_connection connection_;
};

} // namespace services
} // namespace zadode
