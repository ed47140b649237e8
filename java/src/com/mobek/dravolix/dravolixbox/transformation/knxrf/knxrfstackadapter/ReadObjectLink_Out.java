package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** One object link of a device, as the device answered it (serial number in bits 47..0). Built by the native device services. */
public class ReadObjectLink_Out {
    private final short objectIndex;
    private final boolean sending;
    private final long serialNumber;
    private final int groupAddress;
    private final int handle;
    private final short returnCode;

    public ReadObjectLink_Out(short objectIndex, boolean sending, long serialNumber, int groupAddress, int handle, short returnCode) {
        this.objectIndex = objectIndex;
        this.sending = sending;
        this.serialNumber = serialNumber;
        this.groupAddress = groupAddress;
        this.handle = handle;
        this.returnCode = returnCode;
    }

    public short getObjectIndex() {
        return objectIndex;
    }

    public boolean isSending() {
        return sending;
    }

    public long getSerialNumber() {
        return serialNumber;
    }

    public int getGroupAddress() {
        return groupAddress;
    }

    public int getHandle() {
        return handle;
    }

    public short getReturnCode() {
        return returnCode;
    }

    @Override
    public String toString() {
        return "ReadObjectLink_Out[" + "objectIndex=" + objectIndex + ", " + "sending=" + sending + ", " + "serialNumber=" + serialNumber + ", " + "groupAddress=" + groupAddress + ", " + "handle=" + handle + ", " + "returnCode=" + returnCode + "]";
    }
}
