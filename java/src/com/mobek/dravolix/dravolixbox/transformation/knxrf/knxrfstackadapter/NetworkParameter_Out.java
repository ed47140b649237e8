package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** A device's answer to a network-parameter read or write: object type, property id and the bytes after them. */
public class NetworkParameter_Out {
    private final int objectType;
    private final short propertyId;
    private final byte[] data;

    public NetworkParameter_Out(int objectType, short propertyId, byte[] data) {
        this.objectType = objectType;
        this.propertyId = propertyId;
        this.data = data;
    }

    /** 0 to 65535. */
    public int getObjectType() {
        return objectType;
    }

    /** 0 to 255. */
    public short getPropertyId() {
        return propertyId;
    }

    /** The value (write) or the test info and result (read) the device answered. */
    public byte[] getData() {
        return data;
    }
}
