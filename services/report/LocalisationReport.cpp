#include "services/report/LocalisationReport.h"

#include "services/WriteLocalisationMode.h"
#include "zadode/access/KnxPort.h"
#include "zadode/access/TelegramPacket.h"
#include "zadode/connector/KitLog.h"
#include "zadode/knx/Apci.h"
#include "zadode/knx/LocalisationFormatters.h"
#include "zadode/knx/NetworkParameter_Read_Formatter.h"
#include "zadode/services/ServicePort.h"
#include "zadode/services/Telegrams.h"
#include "zadode/utility/CallGate.h"

#include <Poco/Exception.h>

namespace zadode {
namespace services {

namespace {

const char* const LoggerName = "zadode.services.LocalisationReport";

const unsigned char ReportPropertyId = 61;
const std::size_t ReportTestInfoSize = 3;

// Devices send their reports as A_NetworkParameter_Response.
typedef ResponseTelegram<knx::apci::NetworkParameter_Response, knx::NetworkParameter_Read_Formatter> Report;

} // namespace

// The receive slot's admission: disconnecting closes it and waits for a
// handler running on another thread.
struct LocalisationReport::Listener {
    utility::CallGate gate;
};

LocalisationReport::LocalisationReport()
    : timerStarted_(false)
    , renewalPeriod_(RenewalPeriod)
{
}

LocalisationReport::LocalisationReport(Callback callback, std::shared_ptr<access::KnxPort> port, bool startTimer)
    : LocalisationReport()
{
    connect(callback, port, startTimer);
}

LocalisationReport::~LocalisationReport()
{
    try {
        stopRenewal();
    } catch (...) {
    }
    try {
        stopListening();
    } catch (...) {
    }
}

void LocalisationReport::connect(Callback callback, std::shared_ptr<access::KnxPort> port, bool startTimer)
{
    if (!callback)
        ZADODE_KIT_LOG(LoggerName, Poco::Message::PRIO_WARNING, "The callback is empty");
    try {
        stopRenewal();
        stopListening();
        callback_ = callback;
        port_ = port;
        if (!port_)
            throw Poco::NullPointerException("LocalisationReport: no port");
        listener_ = std::make_shared<Listener>();
        std::shared_ptr<Listener> listener = listener_;
        LocalisationReport* self = this;
        connection_ = port_->getPacketSignalRx().connect([listener, self](std::shared_ptr<connector::AbstractPacket> p) {
            // Hold the gate in a copy of our own: the slot may go while it runs.
            const std::shared_ptr<Listener> keep = listener;
            utility::CallGate::Pass pass(keep->gate);
            if (pass)
                self->onPacket(p);
        });
        if (startTimer)
            this->startTimer();
    } catch (...) {
        // No half-connected report: not listening, no renewal.
        endRenewal();
        stopListening();
        throw;
    }
}

void LocalisationReport::disconnect()
{
    stopRenewal();
    stopListening();
}

void LocalisationReport::startTimer()
{
    endRenewal();
    // The first switch-on at once, then one each period.
    renewal_ = RenewalSchedule::instance().start([this] { onTimer(); }, renewalPeriod_);
    timerStarted_ = true;
}

void LocalisationReport::stopTimer()
{
    stopRenewal();
}

void LocalisationReport::stopRenewal()
{
    if (!timerStarted_)
        return;
    // After a renewal in progress, so the switch-off is the last switch.
    endRenewal();
    writeLocalisationMode(false);
}

void LocalisationReport::endRenewal()
{
    RenewalSchedule::instance().stop(renewal_); // waits for a renewal in progress
    renewal_.reset();
}

void LocalisationReport::stopListening()
{
    connection_.disconnect();
    if (listener_) {
        // Waits for a handler on another thread; one on this thread is the
        // caller itself and is not waited for.
        listener_->gate.closeAndWait();
        listener_.reset();
    }
}

void LocalisationReport::writeLocalisationMode(bool enable)
{
    if (!port_ || !port_->isOpen())
        return;
    // Queue-only: with the port's transmit thread running the switch is queued
    // once and goes out at that thread's pace, unconfirmed, so neither a stop
    // nor the renewal thread, which serves the reports of every port, waits
    // out the thread's pause. Without it the switch needs its confirmation.
    const std::shared_ptr<ServicePort> servicePort = std::make_shared<ServicePort>(port_);
    servicePort->setQueueOnly(true);
    WriteLocalisationMode(servicePort).run(enable);
}

void LocalisationReport::onTimer()
{
    try {
        writeLocalisationMode(true);
    } catch (const Poco::Exception& e) {
        // This renewal only; the next period tries again.
        ZADODE_KIT_LOG(LoggerName, Poco::Message::PRIO_DEBUG, "Renewal failed: " + e.displayText());
    } catch (...) {
    }
}

void LocalisationReport::onPacket(std::shared_ptr<connector::AbstractPacket> packet)
{
    try {
        const std::shared_ptr<access::TelegramPacket> telegram = access::TelegramPacket::convert(packet, true);
        Report report;
        report.read(telegram->getBuffer());
        // A copy: the callback may replace or destroy this object, which is
        // not touched again once it has been called.
        const Callback callback = callback_;
        if (!callback || !report.isValid())
            return;
        const knx::NetworkParameter_Read_Formatter& payload = report.getDataFormatter();
        if (payload.getObjectType() != WriteLocalisationMode::LocalisationObjectType ||
            payload.getPropertyId() != ReportPropertyId || payload.getTestInfo().size() != ReportTestInfoSize)
            return;
        knx::LocalisationReport_TestInfoAndResult testInfo;
        testInfo.read(payload.getTestInfo());
        callback(report.getSrcAddress(), testInfo.getChannelNumber());
    } catch (...) {
        // Not a report, or the callback failed: the packet is dropped.
    }
}

void LocalisationReport::setRenewalPeriod(long milliseconds)
{
    renewalPeriod_ = milliseconds;
}

} // namespace services
} // namespace zadode
