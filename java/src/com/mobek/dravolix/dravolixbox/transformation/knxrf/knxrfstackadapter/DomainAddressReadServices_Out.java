package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** One answer of a domain-address read: the sender's serial number, its RF domain address and individual address. */
public class DomainAddressReadServices_Out {
    private final long serialNumber;
    private final long domainAddress;
    private final long individualAddress;

    /** Serial number and RF domain address in bits 47..0, the individual address as 0 to 65535. */
    public DomainAddressReadServices_Out(long serialNumber, long domainAddress, long individualAddress) {
        this.serialNumber = serialNumber;
        this.domainAddress = domainAddress;
        this.individualAddress = individualAddress;
    }

    public long getSerialNumber() {
        return serialNumber;
    }

    public long getDomainAddress() {
        return domainAddress;
    }

    public long getIndividualAddress() {
        return individualAddress;
    }

    @Override
    public String toString() {
        return String.format("SN %012X DoA %012X IA %d.%d.%d", serialNumber, domainAddress, individualAddress >> 12,
                (individualAddress >> 8) & 0x0F, individualAddress & 0xFF);
    }
}
