package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * The gateway's device monitor on the shared KNX RF port: the L_Data.ind frames each radio
 * device was heard sending, with the radio information of its latest frame.
 *
 * <p>{@link #createInstance} builds the native monitor on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refDeviceMonitorJniAdapter}; every other
 * native method takes that handle first ({@link #getHandle()}); {@link #destroyInstance} frees
 * it again. The monitor counts from its creation on, whether or not events are connected, and
 * hears frames only while the serial-port proxy (or another holder) keeps the port.
 *
 * <p>After {@link #connectDeviceInfoEventSignal} the native side calls {@link #onDeviceInfo}
 * for every N-th frame of each device; after {@link #registerBatteryStatusChangedEvent} it
 * calls {@link #onBatteryStatusChanged} when the watched device reports another battery state.
 * Both run on the kit's signal thread and may call every method of this proxy except
 * {@code destroyInstance}, which is refused there.
 */
public class DeviceMonitorProxy {
    /** Receives the events of a proxy. */
    public interface Listener {
        default void onDeviceInfo(ExtendedAddress address, DeviceMonitorInfo info) {}

        default void onBatteryStatusChanged(long serialNumber, byte batteryStatus) {}
    }

    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native monitor exists. Written by the native side only. */
    private long refDeviceMonitorJniAdapter;

    private final List<Listener> listeners = new CopyOnWriteArrayList<>();

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refDeviceMonitorJniAdapter;
    }

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    /** Called by the native side for every N-th counted frame of a device. */
    protected void onDeviceInfo(ExtendedAddress address, DeviceMonitorInfo info) {
        for (Listener l : listeners) l.onDeviceInfo(address, info);
    }

    /** Called by the native side when a watched device reports another battery state. */
    protected void onBatteryStatusChanged(long serialNumber, byte batteryStatus) {
        for (Listener l : listeners) l.onBatteryStatusChanged(serialNumber, batteryStatus);
    }

    /**
     * Builds the native monitor on the serial-port handle. The templates' classes are the
     * classes of every address and record handed back; their values are not read.
     */
    public native void createInstance(long serialPortHandle, ExtendedAddress addressTemplate,
                                      DeviceMonitorInfo infoTemplate)
            throws InstantiationException, DeviceMonitorFailedException;

    /** Frees the native monitor; the handle field is 0 afterwards. */
    public native void destroyInstance(long handle) throws DeviceMonitorFailedException;

    /** Watches a device's battery; the first status given is kept until the device reports another. */
    public native void registerBatteryStatusChangedEvent(long handle, long serialNumber, byte batteryStatus)
            throws DeviceMonitorFailedException;

    public native void unregisterBatteryStatusChangedEvent(long handle, long serialNumber)
            throws DeviceMonitorFailedException;

    /** Device info every {@code every} frames of a device (0: none); a second connect keeps the first period. */
    public native void connectDeviceInfoEventSignal(long handle, int every) throws DeviceMonitorFailedException;

    public native void disconnectDeviceInfoEventSignal(long handle) throws DeviceMonitorFailedException;

    /** The record of a device; {@link DeviceInfoNonexistentException} when it was not heard. */
    public native DeviceMonitorInfo get(long handle, ExtendedAddress address) throws DeviceMonitorFailedException;

    /** Every device heard, ordered by individual address, then serial number. */
    public native List<ExtendedAddress> keys(long handle) throws DeviceMonitorFailedException;

    public native boolean has(long handle, ExtendedAddress address) throws DeviceMonitorFailedException;

    public native void remove(long handle, ExtendedAddress address) throws DeviceMonitorFailedException;

    /** Forgets every record; the event registrations stay. */
    public native void clear(long handle) throws DeviceMonitorFailedException;
}
