#pragma once

// The native adapter behind the Java SerialPortProxy. It configures logging,
// owns a share of the kit's FT1.2 serial port (which every other adapter made
// from its handle shares), opens and closes the line, reads and sets the
// transceiver's layer and identities, sends raw telegrams, switches the
// transmit thread and signal delivery, and reports packets, port events and
// the radio-traffic level to Java.
//
// Threads: every operation runs on the calling Java thread; the packet and
// event callbacks and the traffic counting run on the kit's signal thread;
// level reports other than the first run on the monitor's thread. The
// tear-down switches signals off, closes the callback gate (waiting for
// running callbacks), drops the subscriptions and joins the monitor before it
// releases the JNI references the callbacks use.

#include "vostrel/BaseJniAdapter.h"
#include "vostrel/JavaCallback.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/connector/AbstractPacket.h"
#include "zadode/utility/CallGate.h"

#include <boost/signals2.hpp>

#include <jni.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class JniHelperFunctions;
class RadioTrafficMonitoring;

class FT12SerialPortJniAdapter : private BaseJniAdapter {
public:
    explicit FT12SerialPortJniAdapter(int logLevel);
    virtual ~FT12SerialPortJniAdapter();

    void ThrowJavaException(JNIEnv* env, std::string prettyFunction, std::string message, int errorCode,
                            const char* javaClassName) override;

    // The adapter behind a serial-port handle, for the other proxies'
    // createInstance; they copy the port from it.
    std::shared_ptr<zadode::access::FT12_SerialPort> getSerialPort() const { return port; }

    static std::shared_ptr<zadode::access::FT12_SerialPort> CreateFT12SerialPort();
    bool createHelperInstances(JNIEnv* env, jobject proxy);
    void destroyHelperInstances(JNIEnv* env);

    // Whether destroyInstance may run on the calling thread: not on one of the
    // library's own threads or inside one of its callbacks (the tear-down
    // would have to join that thread, or wait for what it holds), and not on
    // the port's signal thread.
    bool mayTearDownOnCurrentThread() const;
    // Admits the calls of the proxy's natives; destroyInstance closes it and
    // waits for the calls running on other threads.
    std::shared_ptr<zadode::utility::CallGate> callGate() const { return javaCallGate; }

    // Logging set-up and level names.
    static void setupLogging(int requestedLevel);
    static int clampLogLevel(int level);
    static std::string getLogLevelDescription(int level);

    // Traffic counting.
    void connectPacketSignal(JNIEnv* env, jobject proxy);
    void disconnectPacketSignal(JNIEnv* env);
    void onPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet);
    void onRadioTrafficChanged(int level);

    // Line.
    void open(JNIEnv* env, jobject proxy, jstring deviceName);
    void close(JNIEnv* env, jobject proxy);
    jboolean isOpen(JNIEnv* env, jobject proxy);
    jstring getSerialDeviceName(JNIEnv* env, jobject proxy);

    // Layers and mask version.
    jint getLayer(JNIEnv* env, jobject proxy);
    void setLayer(JNIEnv* env, jobject proxy, jint layer);
    jint getSupportedLayers(JNIEnv* env, jobject proxy);
    jint getMaskVersion(JNIEnv* env, jobject proxy);
    jstring getMaskVersionString(JNIEnv* env, jobject proxy);

    // Addresses.
    jint getIndividualAddress(JNIEnv* env, jobject proxy);
    void setIndividualAddress(JNIEnv* env, jobject proxy, jint address);
    jlong getSerialNumber(JNIEnv* env, jobject proxy);
    void setSerialNumber(JNIEnv* env, jobject proxy, jlong serialNumber);
    jlong getRfDomainAddress(JNIEnv* env, jobject proxy);
    void setRfDomainAddress(JNIEnv* env, jobject proxy, jlong domainAddress);

    // Raw telegrams, transmit thread and signal switch.
    void send(JNIEnv* env, jobject proxy, jbyteArray data);
    void startTxThread(JNIEnv* env, jobject proxy, jlong pause);
    void stopTxThread(JNIEnv* env, jobject proxy);
    void enableSignals(JNIEnv* env, jobject proxy, jboolean enable);

    // Subscriptions.
    void connectPacketSignalRx(JNIEnv* env, jobject proxy);
    void disconnectPacketSignalRx(JNIEnv* env, jobject proxy);
    void connectPacketSignalTx(JNIEnv* env, jobject proxy);
    void disconnectPacketSignalTx(JNIEnv* env, jobject proxy);
    void connectEventSignal(JNIEnv* env, jobject proxy);
    void disconnectEventSignal(JNIEnv* env, jobject proxy);

    // Callbacks to Java, on the kit's signal thread.
    void onRxPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet);
    void onTxPacket(std::shared_ptr<zadode::connector::AbstractPacket> packet);
    void onEvent(unsigned long event);

    void setLogLevel(JNIEnv* env, jobject proxy, int level);

private:
    // Raises the null-pointer failure when the adapter holds no port.
    zadode::access::FT12_SerialPort& requirePort() const;
    JniHelperFunctions& requireJniHelper() const;
    void onPacketCallback(std::shared_ptr<zadode::connector::AbstractPacket> packet, const vostrel::CallbackTexts& texts,
                          std::atomic<jmethodID>& methodId);

    // The port is the first data member: other adapters copy it from here.
    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    std::atomic<JavaVM*> javaVm;
    vostrel::GlobalRef<jobject> proxyRef;
    std::atomic<jmethodID> onEventMethodId;
    std::atomic<jmethodID> onRxPacketMethodId;
    std::atomic<jmethodID> onTxPacketMethodId;
    std::atomic<jmethodID> onRadioTrafficChangedMethodId;
    JniHelperFunctions* jniHelper;
    RadioTrafficMonitoring* monitor;
    boost::signals2::scoped_connection packetConnection;
    boost::signals2::scoped_connection packetRxConnection;
    boost::signals2::scoped_connection packetTxConnection;
    boost::signals2::scoped_connection eventConnection;
    // Admits callbacks until the tear-down; see the class comment. Each slot
    // holds a share of the gate, so a slot call that began before the
    // tear-down meets a closed gate, never a freed one.
    std::shared_ptr<zadode::utility::CallGate> callbackGate;
    std::shared_ptr<zadode::utility::CallGate> javaCallGate;

    // A slot that runs `f` only while the gate admits callbacks.
    template <typename... Args, typename F>
    std::function<void(Args...)> gated(F f) {
        std::shared_ptr<zadode::utility::CallGate> gate = callbackGate;
        return [gate, f](Args... args) {
            zadode::utility::CallGate::Pass pass(*gate);
            if (pass) f(args...);
        };
    }
};
