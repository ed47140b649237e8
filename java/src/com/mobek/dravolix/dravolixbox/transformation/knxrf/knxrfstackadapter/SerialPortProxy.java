package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * Java side of the native serial-port adapter: the FT1.2 line to the KNX RF
 * transceiver that every other proxy shares.
 *
 * <p>{@link #createInstance(int)} stores the adapter's handle in
 * {@link #referenceNativeInstanceSerielPort}; every other native method takes
 * that handle as its first argument, and the other proxies are created from
 * it. {@link #destroyInstance(long)} waits for the native calls of this
 * proxy that run on other threads and frees the adapter only then; calls made
 * after it meet the handle check. It is refused from inside a callback.
 *
 * <p>Callbacks arrive on the library's own threads, never on the Java thread
 * of a call: {@link #onRxPacket}, {@link #onTxPacket} and {@link #onEvent} on
 * the kit's signal thread, one at a time and in order;
 * {@link #onRadioTrafficChanged} on the signal thread for the first packet
 * after a quiet period and on the traffic monitor's thread otherwise. They
 * forward to the registered {@link Listener}s. A listener should return
 * promptly and must not wait for a lock that another thread holds around a
 * call into this proxy or another proxy on the same port: that call may be
 * waiting for the signal thread (switching signals off, a tear-down), and the
 * two threads would wait for each other.
 */
public class SerialPortProxy {
    static {
        System.loadLibrary("vostrel");
    }

    /** Port events passed to {@link Listener#onEvent(long)}. */
    public static final long EVENT_ERROR = 0;
    public static final long EVENT_OPENING = 1;
    public static final long EVENT_OPENED = 2;
    public static final long EVENT_CLOSING = 3;
    public static final long EVENT_CLOSED = 4;

    /** Receiver of the port's traffic, events and traffic level. */
    public interface Listener {
        default void onRxPacket(byte[] telegram, long timestampMicros) {}

        default void onTxPacket(byte[] telegram, long timestampMicros) {}

        default void onEvent(long event) {}

        default void onRadioTrafficChanged(int level) {}
    }

    /** Handle of the native adapter; 0 while there is none. */
    private long referenceNativeInstanceSerielPort;

    private final List<Listener> listeners = new CopyOnWriteArrayList<>();

    /** The native adapter's handle, 0 when there is none. */
    public long getHandle() {
        return referenceNativeInstanceSerielPort;
    }

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    // --- life cycle and log level -------------------------------------------------

    /** Creates the native adapter; the log level is a POCO priority 1..8 (else 3). */
    public native void createInstance(int logLevel) throws InstantiationException, StackAdapterServiceFailedException;

    public native void destroyInstance(long handle) throws StackAdapterServiceFailedException;

    public native void setLogLevel(long handle, int logLevel) throws StackAdapterServiceFailedException;

    // --- serial line --------------------------------------------------------------

    public native void open(long handle, String serialDeviceName) throws Exception;

    public native void close(long handle) throws StackAdapterServiceFailedException;

    public native boolean isOpen(long handle) throws StackAdapterServiceFailedException;

    public native String getSerialDeviceName(long handle) throws StackAdapterServiceFailedException;

    // --- layers and mask version --------------------------------------------------

    public native int getLayer(long handle) throws StackAdapterServiceFailedException;

    public native void setLayer(long handle, int layer) throws StackAdapterServiceFailedException;

    public native int getSupportedLayers(long handle) throws StackAdapterServiceFailedException;

    public native int getMaskVersion(long handle) throws StackAdapterServiceFailedException;

    public native String getMaskVersionString(long handle) throws StackAdapterServiceFailedException;

    // --- transceiver addresses ----------------------------------------------------

    public native int getIndividualAddress(long handle) throws StackAdapterServiceFailedException;

    public native void setIndividualAddress(long handle, int individualAddress) throws StackAdapterServiceFailedException;

    public native long getSerialNumber(long handle) throws StackAdapterServiceFailedException;

    public native void setSerialNumber(long handle, long serialNumber) throws StackAdapterServiceFailedException;

    public native long getRfDomainAddress(long handle) throws StackAdapterServiceFailedException;

    public native void setRfDomainAddress(long handle, long rfDomainAddress) throws StackAdapterServiceFailedException;

    // --- raw telegrams, transmit thread, signals ----------------------------------

    /** Sends one cEMI message (message code first) and waits for its L_Data.con. */
    public native void send(long handle, byte[] telegram) throws StackAdapterServiceFailedException;

    public native void startTxThread(long handle, long pauseMillis) throws StackAdapterServiceFailedException;

    public native void stopTxThread(long handle) throws StackAdapterServiceFailedException;

    /** Switches packet and event delivery of the shared port, for every proxy. */
    public native void enableSignals(long handle, boolean enable) throws StackAdapterServiceFailedException;

    public native void connectPacketSignalRx(long handle) throws StackAdapterServiceFailedException;

    public native void disconnectPacketSignalRx(long handle) throws StackAdapterServiceFailedException;

    public native void connectPacketSignalTx(long handle) throws StackAdapterServiceFailedException;

    public native void disconnectPacketSignalTx(long handle) throws StackAdapterServiceFailedException;

    public native void connectEventSignal(long handle) throws StackAdapterServiceFailedException;

    public native void disconnectEventSignal(long handle) throws StackAdapterServiceFailedException;

    // --- callbacks from the native side -------------------------------------------

    protected void onRxPacket(byte[] telegram, long timestampMicros) {
        for (Listener l : listeners) l.onRxPacket(telegram, timestampMicros);
    }

    protected void onTxPacket(byte[] telegram, long timestampMicros) {
        for (Listener l : listeners) l.onTxPacket(telegram, timestampMicros);
    }

    protected void onEvent(long event) {
        for (Listener l : listeners) l.onEvent(event);
    }

    protected void onRadioTrafficChanged(int level) {
        for (Listener l : listeners) l.onRadioTrafficChanged(level);
    }
}
