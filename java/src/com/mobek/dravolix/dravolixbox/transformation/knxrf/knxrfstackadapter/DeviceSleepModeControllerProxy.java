package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * The sleep-mode controller on the shared KNX RF port: takes registered radio devices out of
 * their sleep mode with the standby and heart-beat protocol, pings permanently powered devices,
 * and drives the localisation mode of listed devices.
 *
 * {@link #createInstance} builds the native controller on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refDeviceSleepModeControllerJniAdapter}; every
 * other native method takes that handle first ({@link #getHandle()}). {@link #destroyInstance}
 * brings the controller to rest (receive path off, heart beat stopped) and frees it; no callback
 * follows. Calls on one proxy must not overlap {@code destroyInstance}.
 *
 * The callbacks run on native threads: the receive path's on the port's signal thread, the heart
 * beat's on its own thread. From inside a callback, {@code stopHeartBeat} and
 * {@code destroyInstance} (and, inside {@code onLocalisationReport}, switching the localisation
 * mode) are refused with {@link DeviceSleepModeControllerFailedException}.
 */
public class DeviceSleepModeControllerProxy {
    /** Receives the callbacks of a proxy. */
    public interface Listener {
        /**
         * The sleep mode of a registered device is disabled: {@code withResponse} true when the
         * heart beat's standby-on was answered, false when the device was answered as it was heard.
         */
        default void onDeviceSleepModeDisabled(long serialNumber, boolean withResponse) {}

        /** A permanently powered device answered the heart beat's ping, or did not. */
        default void onDeviceReceiveStateChanged(long serialNumber, boolean answered) {}

        /** A device listed for localisation was heard and localisation mode was broadcast. */
        default void onLocalisationReport(long serialNumber) {}
    }

    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native controller exists. Written by the native side only. */
    private long refDeviceSleepModeControllerJniAdapter;

    private final List<Listener> listeners = new CopyOnWriteArrayList<>();

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refDeviceSleepModeControllerJniAdapter;
    }

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    /** Called by the native side. */
    protected void onDeviceSleepModeDisabled(long serialNumber, boolean withResponse) {
        for (Listener l : listeners) l.onDeviceSleepModeDisabled(serialNumber, withResponse);
    }

    /** Called by the native side. */
    protected void onDeviceReceiveStateChanged(long serialNumber, boolean answered) {
        for (Listener l : listeners) l.onDeviceReceiveStateChanged(serialNumber, answered);
    }

    /** Called by the native side. */
    protected void onLocalisationReport(long serialNumber) {
        for (Listener l : listeners) l.onLocalisationReport(serialNumber);
    }

    /** Builds the native controller, idle, on the serial-port handle. */
    public native void createInstance(long serialPortHandle)
            throws InstantiationException, DeviceSleepModeControllerFailedException;

    public native void destroyInstance(long ref) throws DeviceSleepModeControllerFailedException;

    /**
     * Starts the heart beat: a cycle at once and then every {@code interval} seconds (above 0);
     * the heart-beat telegram carries the low 8 bits. While it runs, only the byte changes.
     */
    public native void startHeartBeat(long ref, short interval) throws DeviceSleepModeControllerFailedException;

    /** Stops the heart beat (waiting for a cycle under way) and broadcasts standby off five times. */
    public native void stopHeartBeat(long ref) throws DeviceSleepModeControllerFailedException;

    public native boolean isHeartBeatEnabled(long ref) throws DeviceSleepModeControllerFailedException;

    /** Whether the serial number is registered; the individual address is not consulted. */
    public native boolean has(long ref, long serialNumber, long individualAddress)
            throws DeviceSleepModeControllerFailedException;

    /** Registers a device with a sleep mode; the first registration of a serial number stays. */
    public native void disableSleepModeAtDevice(long ref, long serialNumber, long individualAddress, short objectIndex,
            boolean heartBeatModeEnabled) throws DeviceSleepModeControllerFailedException;

    /** Registers sleeping devices and lists permanently powered ones for the heart beat's pings. */
    public native void disableSleepModeAtDevices(long ref, List<DeviceSleepModeData> devices)
            throws DeviceSleepModeControllerFailedException;

    public native void removeDevice(long ref, long serialNumber, long individualAddress)
            throws DeviceSleepModeControllerFailedException;

    /** Empties the registry; the devices to ping and the localisation list stay. */
    public native void clear(long ref) throws DeviceSleepModeControllerFailedException;

    /** Takes the devices out again; returns the serial numbers handled (null after a failure). */
    public native ArrayList<Long> cancelDisableSleepModeAtDevices(long ref, List<DeviceSleepModeData> devices)
            throws DeviceSleepModeControllerFailedException;

    public native void enableLocalisationModeAtDevices(long ref, List<Long> serialNumbers)
            throws DeviceSleepModeControllerFailedException;

    public native void disableLocalisationModeAtDevices(long ref) throws DeviceSleepModeControllerFailedException;
}
