package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/**
 * One device handed to the sleep-mode controller's list calls. A device whose sleep mode is
 * supported is registered to have it disabled; one without (permanently powered) is pinged by
 * the heart beat instead. The native side reads it through the four getters only.
 */
public class DeviceSleepModeData {
    private final long serialNumber;
    private final long individualAddress;
    private final boolean sleepModeSupported;
    private final boolean heartBeatModeEnabled;

    public DeviceSleepModeData(long serialNumber, long individualAddress, boolean sleepModeSupported,
            boolean heartBeatModeEnabled) {
        this.serialNumber = serialNumber;
        this.individualAddress = individualAddress;
        this.sleepModeSupported = sleepModeSupported;
        this.heartBeatModeEnabled = heartBeatModeEnabled;
    }

    /** The 6-octet KNX serial number in the low 48 bits. */
    public long getSerialNumber() {
        return serialNumber;
    }

    /** The individual address in the low 16 bits. */
    public long getIndividualAddress() {
        return individualAddress;
    }

    public boolean isSleepModeSupported() {
        return sleepModeSupported;
    }

    public boolean isHeartBeatModeEnabled() {
        return heartBeatModeEnabled;
    }
}
