package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.ArrayList;

/**
 * The KNX RF management procedures by system broadcast on the shared KNX RF port: RF domain
 * addresses by programming mode, by serial number or selectively over a range, network parameters
 * of devices not yet addressable, and the discovery of devices that have just been powered.
 *
 * {@link #createInstance} builds the native adapter on the port of a serial-port proxy (its
 * handle) and stores the native handle in {@code refSystemBroadcastServicesJniAdapter}; every other
 * native method takes that handle first ({@link #getHandle()}). {@link #destroyInstance} frees it
 * and waits for calls still running on other threads. Every call blocks the calling thread until
 * its procedure has finished; the collecting reads listen for the whole wait time (milliseconds).
 *
 * Serial numbers and RF domain addresses are the low 48 bits of a long, most significant byte
 * first; object types the low 16 bits of an int, property ids and selection types the low 8 bits.
 */
public class SystemBroadcastServicesProxy {
    static {
        System.loadLibrary("vostrel");
    }

    /** Native handle; 0 while no native adapter exists. Written by the native side only. */
    private long refSystemBroadcastServicesJniAdapter;

    /** The native handle, 0 when there is none. */
    public long getHandle() {
        return refSystemBroadcastServicesJniAdapter;
    }

    public native void createInstance(long serialPortHandle)
            throws InstantiationException, SystemBroadcastServiceFailedException;

    public native void destroyInstance(long ref) throws SystemBroadcastServiceFailedException;

    /** One entry per answer of a device in programming mode, in arrival order. */
    public native ArrayList<DomainAddressReadServices_Out> domainAddressProgModeRead(long ref, int waitTime)
            throws SystemBroadcastServiceFailedException;

    /**
     * Writes the RF domain address into the device in programming mode; first checks that exactly
     * one device answers when {@code checkOnlyOneDeviceInProgMode}, reads it back when
     * {@code validateWriting}.
     */
    public native void domainAddressProgModeWrite(long ref, long domainAddress, boolean checkOnlyOneDeviceInProgMode,
            boolean validateWriting, int waitTime)
            throws SystemBroadcastServiceFailedException, NoDeviceInProgModeException, MoreDevicesInProgModeException,
            WriteDomainAddrFailedException, ResponseTimeoutException;

    public native DomainAddressReadServices_Out domainAddressSerialNumberRead(long ref, long serialNumber)
            throws SystemBroadcastServiceFailedException, ResponseTimeoutException, DeviceErrorException;

    public native void domainAddressSerialNumberWrite(long ref, long serialNumber, long domainAddress, boolean validate)
            throws SystemBroadcastServiceFailedException, WriteDomainAddrFailedException, ResponseTimeoutException,
            DeviceErrorException;

    /** Devices selected by type (1 or 2) and the range start..end of RF domain addresses, one entry per answer. */
    public native ArrayList<DomainAddressReadServices_Out> domainAddressSelectiveRead(long ref, short type,
            long startDomainAddress, long endDomainAddress, int waitTime) throws SystemBroadcastServiceFailedException;

    /** Devices that have just been powered, one entry per answer. */
    public native ArrayList<DomainAddressReadServices_Out> findJustPoweredDevices(long ref, int waitTime)
            throws SystemBroadcastServiceFailedException;

    /** Reads a network parameter by system broadcast; the answer holds the test info and result. */
    public native NetworkParameter_Out networkParameterRead(long ref, int objectType, short propertyId, byte[] testInfo)
            throws SystemBroadcastServiceFailedException, ResponseTimeoutException, ObjectTypeNotSupportedException,
            PropertyIdNotSupportedException, DeviceErrorException, NegativeResponseException;

    /** Writes a network parameter by system broadcast and hands back what the device answered. */
    public native NetworkParameter_Out networkParameterWrite(long ref, int objectType, short propertyId, byte[] value)
            throws SystemBroadcastServiceFailedException, ResponseTimeoutException, ObjectTypeNotSupportedException,
            PropertyIdNotSupportedException, DeviceErrorException, NegativeResponseException;
}
