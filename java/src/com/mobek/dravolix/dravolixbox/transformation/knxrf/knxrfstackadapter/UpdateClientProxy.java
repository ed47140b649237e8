package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.UpdateClientFailedException;
import com.mobek.dravolix.dravolixbox.transformation.UpdateProcessActiveException;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * Firmware updates of KNX RF devices from Motorola S-record images, on the shared port.
 *
 * {@link #createInstance} builds the native client on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refUpdateClientJniAdapter}; every other native
 * method takes that handle first ({@link #getHandle()}). One update process exists at a time:
 * {@link #createUpdateProcess}, {@link #addDevice} per device (at most {@link #getMaxDevices}),
 * {@link #enableUpdateStatus} for progress reports, {@link #startUpdate} with the image file,
 * then {@link #closeUpdateProcess} (or {@link #cancelUpdate} to stop a run early).
 *
 * Both callbacks run on the library's update thread, synchronously: the update waits until the
 * handler returns. {@link #onUpdateStatus} arrives only while status reports are enabled;
 * {@link #onUpdateProcessCompleted} always ends a run that was not cancelled. A handler may call
 * {@link #cancelUpdate} or {@link #closeUpdateProcess}: the process is then closed once the run
 * has ended, at the next call on this proxy or at {@link #destroyInstance}.
 */
public class UpdateClientProxy {
    /** Receives the callbacks of a proxy. */
    public interface Listener {
        /** Progress in percent, the status (1 running, 2 finished) and the devices that dropped out so far. */
        default void onUpdateStatus(int progress, int status, List<DeviceWithUpdateError> failedDevices) {}

        /** The run has ended (after the final status report). */
        default void onUpdateProcessCompleted() {}
    }

    public static final int STATUS_NOT_STARTED = 0;
    public static final int STATUS_RUNNING = 1;
    public static final int STATUS_FINISHED = 2;

    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native client exists. Written by the native side only. */
    private long refUpdateClientJniAdapter;

    private final List<Listener> listeners = new CopyOnWriteArrayList<>();

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refUpdateClientJniAdapter;
    }

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    /** Called by the native side with each status report. */
    @SuppressWarnings("unchecked")
    protected void onUpdateStatus(int progress, int status, List<?> failedDevices) {
        for (Listener l : listeners) l.onUpdateStatus(progress, status, (List<DeviceWithUpdateError>) failedDevices);
    }

    /** Called by the native side when a run has ended. */
    protected void onUpdateProcessCompleted() {
        for (Listener l : listeners) l.onUpdateProcessCompleted();
    }

    /** Builds the native client on the serial-port handle; the template names the class of failed devices. */
    public native void createInstance(long serialPortHandle, DeviceWithUpdateError template)
            throws InstantiationException, UpdateClientFailedException;

    /** The most devices one process updates at once. */
    public native int getMaxDevices(long handle) throws UpdateClientFailedException;

    /** Ends a running process (waiting up to 10 s for it) and frees the native client. */
    public native void destroyInstance(long handle) throws UpdateClientFailedException;

    /** True from {@link #createUpdateProcess} until the process has been closed. */
    public native boolean isUpdateProcessActive(long handle) throws UpdateClientFailedException;

    public native void createUpdateProcess(long handle) throws UpdateProcessActiveException, UpdateClientFailedException;

    /** Adds a device by its serial number (low 48 bits) and individual address (low 16 bits). */
    public native void addDevice(long handle, long serialNumber, long individualAddress)
            throws UpdateClientFailedException;

    public native void enableUpdateStatus(long handle) throws UpdateClientFailedException;

    /** Starts the update thread on the S-record image at {@code imagePath}. */
    public native void startUpdate(long handle, String imagePath) throws UpdateClientFailedException;

    /** Stops the run (waiting up to 10 s for it) and closes the process. */
    public native void cancelUpdate(long handle) throws UpdateClientFailedException;

    /** Closes the process (waiting up to 10 s for a run still going). */
    public native void closeUpdateProcess(long handle) throws UpdateClientFailedException;
}
