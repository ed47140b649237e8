// Localisation commands to one device and the localisation reports of all devices.
#include "vostrel/DeviceServicesJniSupport.h"

#include "services/SendLocalisationCommandDevice.h"
#include "services/report/LocalisationReport.h"
#include "vostrel/JavaCallback.h"
#include "zadode/access/FT12_SerialPort.h"

using namespace deviceservicesjni;
namespace zs = zadode::services;

namespace
{
const char* const OnReportSignature = "void DeviceServicesJniAdapter::onLocalisationReport(short unsigned int, short "
                                      "unsigned int)";
const vostrel::CallbackTexts OnReportTexts{AdapterLogger, "DeviceServicesProxy", "onLocalisationReport", "(JI)V",
                                          OnReportSignature, "DeviceServicesJniAdapter::onLocalisationReport"};
}

void DeviceServicesJniAdapter::sendLocalisationCommandDevice(JNIEnv* env, jobject, jlong individualAddress,
                                                             jboolean disablePhysicalAction, jboolean start,
                                                             jint channel)
{
    static const char* const sig = "void DeviceServicesJniAdapter::sendLocalisationCommandDevice(JNIEnv*, _jobject*, "
                                   "jlong, jboolean, jboolean, jint)";
    serviceOperation(env, sig, TimeoutOnly, [&] {
        requireServicePort();
        zs::SendLocalisationCommandDevice service(servicePort);
        service.run(low16(individualAddress), disablePhysicalAction != 0, start != 0, low16(channel));
        logService(sig, service);
    });
}

void DeviceServicesJniAdapter::connectLocalisationReportEventSignal(JNIEnv* env, jobject)
{
    static const char* const sig =
        "void DeviceServicesJniAdapter::connectLocalisationReportEventSignal(JNIEnv*, _jobject*)";
    serviceOperation(env, sig, {}, [&] {
        requireServicePort();
        std::lock_guard<std::mutex> lock(reportMutex);
        if (localisationReport)
        {
            DS_ADAPTER_LOG(Poco::Message::PRIO_INFORMATION,
                           createLogMessageString(sig, "LocalisationReport-Instanz existiert bereits!"));
            return;
        }
        // Each connection has a gate of its own: the tear-down closes it, and a callback that
        // began before meets the closed gate, never a freed adapter. It opens once the connect
        // has succeeded, so a failed connect never calls Java and its undoing waits for no
        // callback that might want this lock.
        const std::shared_ptr<zadode::utility::CallGate> gate = std::make_shared<zadode::utility::CallGate>();
        gate->close();
        DeviceServicesJniAdapter* self = this;
        std::unique_ptr<zs::LocalisationReport> report(new zs::LocalisationReport());
        report->connect(
            [gate, self](unsigned short individualAddress, unsigned short channel) {
                zadode::utility::CallGate::Pass pass(*gate);
                if (pass)
                    self->onLocalisationReport(individualAddress, channel);
            },
            serialPort, true);
        // Kept only when connected: a failed connect leaves nothing, and a retry connects anew.
        gate->open();
        reportGate = gate;
        localisationReport = std::move(report);
    });
}

void DeviceServicesJniAdapter::disconnectLocalisationReportEventSignal(JNIEnv* env, jobject)
{
    static const char* const sig =
        "void DeviceServicesJniAdapter::disconnectLocalisationReportEventSignal(JNIEnv*, _jobject*)";
    serviceOperation(env, sig, {}, [&] {
        std::unique_ptr<zs::LocalisationReport> report;
        {
            std::lock_guard<std::mutex> lock(reportMutex);
            report = std::move(localisationReport);
        }
        if (!report)
            return;
        try
        {
            // From inside the report's callback this does not wait for that callback, and the
            // report may go while its handler is still on the stack.
            report->disconnect();
        }
        catch (...)
        {
            // The switch-off failed: the report stays, listening, for a later try.
            std::lock_guard<std::mutex> lock(reportMutex);
            if (!localisationReport)
                localisationReport = std::move(report);
            throw;
        }
    });
}

void DeviceServicesJniAdapter::endLocalisationReport()
{
    static const char* const sig = "void DeviceServicesJniAdapter::endLocalisationReport()";
    std::unique_ptr<zs::LocalisationReport> report;
    std::shared_ptr<zadode::utility::CallGate> gate;
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        report = std::move(localisationReport);
        gate = std::move(reportGate);
    }
    // First no callback to Java any more, whatever the switch-off does.
    if (gate)
        gate->closeAndWait();
    if (!report)
        return;
    try
    {
        report->disconnect();
    }
    catch (const Poco::Exception& e)
    {
        DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, e.displayText()));
    }
    catch (const std::exception& e)
    {
        DS_ADAPTER_LOG(Poco::Message::PRIO_ERROR, createLogMessageString(sig, e.what()));
    }
    // Its destructor tries the switch-off once more and drops the subscription in any case.
    report.reset();
}

void DeviceServicesJniAdapter::onLocalisationReport(unsigned short individualAddress, unsigned short channel)
{
    vostrel::JavaCallbackFrame frame(OnReportTexts);
    frame.run([&](vostrel::JavaCallbackFrame& f) {
        f.enter(javaVM, proxyReference, onLocalisationReportMethod);
        f.callVoid(static_cast<jlong>(individualAddress), static_cast<jint>(channel));
    });
}
