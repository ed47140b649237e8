package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * Management of single KNX RF devices over the shared serial port: properties, user memory,
 * function properties, network parameters, object indexes, descriptors, restart, programming
 * mode, download counter, keys, object links and localisation; and the discovery of
 * unconfigured devices.
 *
 * {@link #createInstance} builds the native adapter on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refDeviceServicesJniAdapter}; every other native
 * method takes that handle first ({@link #getHandle()}). {@link #destroyInstance} frees it again;
 * it waits for calls still running on other threads and is refused from inside a callback.
 *
 * Individual addresses, object indexes, property ids and the like are narrowed to the bits the
 * KNX service takes (16 bits for addresses, 8 bits for indexes and ids); every range check is the
 * service's. Requests block the calling thread until the device answered or the request failed.
 *
 * Localisation reports arrive in {@link #onLocalisationReport} on the kit's signal thread
 * between {@link #connectLocalisationReportEventSignal} and
 * {@link #disconnectLocalisationReportEventSignal}.
 */
public class DeviceServicesProxy {
    /** Receives the callbacks of a proxy. */
    public interface Listener {
        /** A localisation report of the device {@code individualAddress} on {@code channel}. */
        default void onLocalisationReport(long individualAddress, int channel) {}
    }

    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native adapter exists. Written by the native side only. */
    private long refDeviceServicesJniAdapter;

    private final List<Listener> listeners = new CopyOnWriteArrayList<>();

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refDeviceServicesJniAdapter;
    }

    public void addListener(Listener listener) {
        listeners.add(listener);
    }

    public void removeListener(Listener listener) {
        listeners.remove(listener);
    }

    /** Called by the native side for each accepted localisation report. */
    protected void onLocalisationReport(long individualAddress, int channel) {
        for (Listener l : listeners) l.onLocalisationReport(individualAddress, channel);
    }

    /** Builds the native adapter with its own service port on the serial port of the handle. */
    public native void createInstance(long serialPortHandle) throws InstantiationException, DeviceServiceFailedException;

    public native void destroyInstance(long handle) throws DeviceServiceFailedException;

    public native PropertyValue_Out propertyValueRead(long handle, long individualAddress, short objectIndex,
            short propertyId, short numberOfElements, short startIndex) throws StackAdapterServiceFailedException;

    public native PropertyValue_Out propertyValueWrite(long handle, long individualAddress, short objectIndex,
            short propertyId, short numberOfElements, short startIndex, byte[] data)
            throws StackAdapterServiceFailedException;

    public native PropertyDescriptionRead_Out propertyDescriptionRead(long handle, long individualAddress,
            short objectIndex, short propertyId, short propertyIndex) throws StackAdapterServiceFailedException;

    public native UserMemory_Out userMemoryRead(long handle, long individualAddress, long address, short number)
            throws StackAdapterServiceFailedException;

    public native UserMemory_Out userMemoryWrite(long handle, long individualAddress, long address, byte[] data)
            throws StackAdapterServiceFailedException;

    public native FunctionProperty_Out functionPropertyCommand(long handle, long individualAddress, short objectIndex,
            short propertyId, byte[] data) throws StackAdapterServiceFailedException;

    public native FunctionProperty_Out functionPropertyStateRead(long handle, long individualAddress,
            short objectIndex, short propertyId, byte[] data) throws StackAdapterServiceFailedException;

    public native NetworkParameterReadDevice_Out networkParameterReadDevice(long handle, long individualAddress,
            int objectType, short propertyId, byte[] testInfo) throws StackAdapterServiceFailedException;

    public native void networkParameterWriteDevice(long handle, long individualAddress, int objectType,
            short propertyId, byte[] value) throws StackAdapterServiceFailedException;

    public native ObjectIndexRead_Out objectIndexRead(long handle, long individualAddress, int objectType,
            short startInstance, short numberOfInstances) throws StackAdapterServiceFailedException;

    /** The mask version; 0 with the exception raised when the request failed. */
    public native long deviceDescriptorType0Read(long handle, long individualAddress)
            throws StackAdapterServiceFailedException;

    public native DeviceDescriptorType2Read_Out deviceDescriptorType2Read(long handle, long individualAddress)
            throws StackAdapterServiceFailedException;

    public native void restartDeviceType0(long handle, long individualAddress) throws StackAdapterServiceFailedException;

    /**
     * Master reset: note the order, channel number first, erase code second. Inputs the device
     * service refuses raise {@link IllegalArgumentException}.
     */
    public native RestartDeviceType1_Out restartDeviceType1(long handle, long individualAddress, short channelNumber,
            short eraseCode) throws StackAdapterServiceFailedException;

    public native boolean readProgMode(long handle, long individualAddress) throws StackAdapterServiceFailedException;

    /** Reads the programming-mode byte and always writes it back with bit 0 set to {@code on}. */
    public native void switchProgMode(long handle, long individualAddress, boolean on)
            throws StackAdapterServiceFailedException;

    public native int readDownloadCounter(long handle, long individualAddress) throws StackAdapterServiceFailedException;

    /** Presents the key (low 32 bits) and returns the access level the device granted. */
    public native short authorizeRequest(long handle, long individualAddress, long key)
            throws StackAdapterServiceFailedException;

    /** Writes the key (low 32 bits) for the level and returns the level the device reported. */
    public native short keyWrite(long handle, long individualAddress, short level, long key)
            throws StackAdapterServiceFailedException;

    public native void sendLocalisationCommandDevice(long handle, long individualAddress,
            boolean disablePhysicalAction, boolean start, int channel) throws StackAdapterServiceFailedException;

    public native void connectLocalisationReportEventSignal(long handle) throws StackAdapterServiceFailedException;

    public native void disconnectLocalisationReportEventSignal(long handle) throws StackAdapterServiceFailedException;

    public native ReadObjectLink_Out readObjectLink(long handle, long individualAddress, short objectIndex, int linkHandle,
            short iterator) throws StackAdapterServiceFailedException;

    /** Adds or deletes one object link (serial number in bits 47..0); returns the device's return code. */
    public native short writeObjectLink(long handle, long individualAddress, short objectIndex, boolean sending,
            boolean delete, long serialNumber, int groupAddress, int linkHandle) throws StackAdapterServiceFailedException;

    /** Serial numbers (bits 47..0) of the unconfigured radio devices that answered within the wait time (ms). */
    public native ArrayList<Long> findUnconfiguredDevices(long handle, int waitTime)
            throws StackAdapterServiceFailedException;
}
