package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/**
 * A KNX RF device as the device monitor tells them apart: its individual address and the
 * serial number its system broadcasts carry (0 for the frames that carry none). One device
 * heard both ways has two entries.
 */
public class ExtendedAddress {
    private final long individualAddress;
    private final long serialNumber;

    /** A template for {@link DeviceMonitorProxy#createInstance}; its values are not read. */
    public ExtendedAddress() {
        this(0, 0);
    }

    public ExtendedAddress(long individualAddress, long serialNumber) {
        this.individualAddress = individualAddress;
        this.serialNumber = serialNumber;
    }

    public long getIndividualAddress() {
        return individualAddress;
    }

    public long getSerialNumber() {
        return serialNumber;
    }

    @Override
    public boolean equals(Object o) {
        if (!(o instanceof ExtendedAddress)) return false;
        ExtendedAddress a = (ExtendedAddress) o;
        return a.individualAddress == individualAddress && a.serialNumber == serialNumber;
    }

    @Override
    public int hashCode() {
        return Long.hashCode(individualAddress) * 31 + Long.hashCode(serialNumber);
    }

    @Override
    public String toString() {
        return String.format("%d.%d.%d/%012X", (individualAddress >> 12) & 0xF, (individualAddress >> 8) & 0xF,
                individualAddress & 0xFF, serialNumber);
    }
}
