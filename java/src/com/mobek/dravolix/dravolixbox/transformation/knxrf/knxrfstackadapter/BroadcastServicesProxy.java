package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.ArrayList;

/**
 * The KNX broadcast management procedures on the shared KNX RF port: individual addresses by
 * programming mode or serial number, a network parameter to all devices, the localisation mode
 * of the radio devices.
 *
 * {@link #createInstance} builds the native adapter on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refBroadcastServicesJniAdapter}; every other
 * native method takes that handle first ({@link #getHandle()}). {@link #destroyInstance} frees it
 * and waits for calls still running on other threads. Every call blocks the calling thread until
 * its procedure has finished.
 *
 * Individual addresses are the low 16 bits of the values given, serial numbers their low 48 bits;
 * wait times are milliseconds.
 */
public class BroadcastServicesProxy {
    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native adapter exists. Written by the native side only. */
    private long refBroadcastServicesJniAdapter;

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refBroadcastServicesJniAdapter;
    }

    public native void createInstance(long serialPortHandle) throws InstantiationException, BroadcastServiceFailedException;

    public native void destroyInstance(long ref) throws BroadcastServiceFailedException;

    /** The individual address of the device with this serial number (0 to 65535). */
    public native long individualAddressSerialNumberRead(long ref, long serialNumber)
            throws BroadcastServiceFailedException, ResponseTimeoutException, DeviceErrorException;

    /** Writes the individual address into the device with this serial number, reading it back when {@code validate}. */
    public native void individualAddressSerialNumberWrite(long ref, long serialNumber, long newIndividualAddress,
            boolean validate)
            throws BroadcastServiceFailedException, WriteIndAddrFailedException, ResponseTimeoutException,
            DeviceErrorException;

    /** The individual addresses (Long, 0 to 65535) of the answers from devices in programming mode, in arrival order. */
    public native ArrayList<Long> individualAddressProgModeRead(long ref, long waitTime)
            throws BroadcastServiceFailedException;

    /**
     * Writes the individual address into the device in programming mode; first checks that exactly
     * one device answers when {@code checkOnlyOneDeviceInProgMode}, reads it back when
     * {@code validateWriting}.
     */
    public native void individualAddressProgModeWrite(long ref, long newIndividualAddress,
            boolean checkOnlyOneDeviceInProgMode, boolean validateWriting, int waitTime)
            throws BroadcastServiceFailedException, NoDeviceInProgModeException, MoreDevicesInProgModeException,
            WriteIndAddrFailedException, ResponseTimeoutException;

    /** Writes a network parameter (1 to 11 bytes) to all devices by broadcast; no answer is awaited. */
    public native void networkParameterWriteBroadcast(long ref, int objectType, short propertyId, byte[] value)
            throws BroadcastServiceFailedException;

    /** Switches the localisation mode of all radio devices on or off by broadcast. */
    public native void writeLocalisationMode(long ref, boolean enable) throws BroadcastServiceFailedException;
}
