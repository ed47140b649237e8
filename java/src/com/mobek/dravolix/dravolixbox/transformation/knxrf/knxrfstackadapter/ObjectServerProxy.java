package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * The gateway's group object server on the shared KNX RF port.
 *
 * {@link #createInstance} builds the native server on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refObjectServerJniAdapter}; every other native
 * method takes that handle first ({@link #getHandle()}).
 * {@link #destroyInstance} frees it again. Calls on one proxy must not overlap
 * {@code destroyInstance}.
 *
 * Received group-value writes arrive in {@link #onGroupValueWriteInd} after
 * {@link #connectEventSignal}; every other event of the server arrives in {@link #onEvent} once
 * {@link #enableAllObjectServerEvents} was called with true. Both run on the kit's signal
 * thread for telegrams from the radio, and on the calling Java thread, before the call returns,
 * for events that a call raises. The server runs its handlers while it holds its store lock: a
 * handler must not wait for a lock that another thread holds around a call into this proxy
 * (that call waits for the store lock, and the two threads would wait for each other); hand
 * such work to a thread of your own.
 */
public class ObjectServerProxy {
    /** Receives the callbacks of a proxy. */
    public interface Listener {
        /** A group-value write from the radio taken by the group object {@code number}. */
        default void onGroupValueWriteInd(byte[] value, int number) {}

        /** An event of the server with the group objects concerned (codes 1, 2, 4, 5, 6, 9, 10, 11). */
        default void onEvent(List<ComObject> objects, int event) {}
    }

    public static final int EVENT_ADDED = 1;
    public static final int EVENT_REMOVED = 2;
    public static final int EVENT_CLEARED = 3;
    public static final int EVENT_ASSOCIATION = 4;
    public static final int EVENT_MODIFIED = 5;
    public static final int EVENT_GROUP_VALUE_WRITE_CON = 6;
    public static final int EVENT_GROUP_VALUE_WRITE_IND = 7;
    public static final int EVENT_GROUP_VALUE_RESPONSE_CON = 8;
    public static final int EVENT_GROUP_VALUE_RESPONSE_IND = 9;
    public static final int EVENT_GROUP_VALUE_READ_CON = 10;
    public static final int EVENT_GROUP_VALUE_READ_IND = 11;

    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native server exists. Written by the native side only. */
    private long refObjectServerJniAdapter;

    private final List<Listener> listeners = new CopyOnWriteArrayList<>();

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refObjectServerJniAdapter;
    }

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    /** Called by the native side for each group object that took a group-value write. */
    protected void onGroupValueWriteInd(byte[] value, int number) {
        for (Listener l : listeners) l.onGroupValueWriteInd(value, number);
    }

    /** Called by the native side for every other event while all events are enabled. */
    protected void onEvent(List<ComObject> objects, int event) {
        for (Listener l : listeners) l.onEvent(objects, event);
    }

    /**
     * Builds the native server on the serial-port handle. The name is not used (the store is
     * always in memory); the template's class is the class of every group object handed back.
     */
    public native void createInstance(long serialPortHandle, String name, ComObject template)
            throws InstantiationException, ObjectServerFailedException;

    public native void destroyInstance(long ref) throws ObjectServerFailedException;

    public native ComObject getData(long ref, int number) throws ObjectServerFailedException;

    public native void addComObject(long ref, ComObject object) throws ObjectServerFailedException;

    public native void updateComObject(long ref, ComObject object) throws ObjectServerFailedException;

    public native void removeComObject(long ref, int number) throws ObjectServerFailedException;

    public native void setData(long ref, int number, byte[] value) throws ObjectServerFailedException;

    public native void writeToBus(long ref, int number, byte[] value, boolean force)
            throws ObjectServerFailedException;

    public native ComObject readFromBus(long ref, int number) throws ObjectServerFailedException;

    /** Reads every object with the read-on-init flag and no value; pauses {@code delay} ms after each. */
    public native void readOnInit(long ref, int delay) throws ObjectServerFailedException;

    public native void clear(long ref) throws ObjectServerFailedException;

    /** A group address that takes telegrams from any sender. */
    public native void addGroupAddress(long ref, String id, int address, String name)
            throws ObjectServerFailedException;

    /** A group address that takes telegrams only from the RF sender with this serial number (low 48 bits). */
    public native void addGroupAddress(long ref, String id, int address, String name, long serialNumber)
            throws ObjectServerFailedException;

    public native void removeGroupAddress(long ref, String id) throws ObjectServerFailedException;

    public native void setAssociations(long ref, int number, String sendId, List<String> receiveIds)
            throws ObjectServerFailedException;

    public native ComObjectAssociations_Out getAssociations(long ref, int number)
            throws ObjectServerFailedException;

    public native void removeAssociations(long ref, int number) throws ObjectServerFailedException;

    public native void connectEventSignal(long ref) throws ObjectServerFailedException;

    public native void disconnectEventSignal(long ref) throws ObjectServerFailedException;

    public native void enableAllObjectServerEvents(long ref, boolean enable) throws ObjectServerFailedException;

    /** Registers a 14-byte sum-state group object; its replies go to {@code groupAddress}. */
    public native void addSumstateDatapointComObject(long ref, int number, int groupAddress)
            throws ObjectServerFailedException;

    public native void removeSumstateDatapointComObject(long ref, int number) throws ObjectServerFailedException;

    public native void clearSumstateDatapointComObjects(long ref) throws ObjectServerFailedException;
}
