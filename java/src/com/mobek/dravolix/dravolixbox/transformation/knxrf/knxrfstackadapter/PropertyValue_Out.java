package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.Arrays;

/** The device's answer to a property value read or write. Built by the native device services. */
public class PropertyValue_Out {
    private final short objectIndex;
    private final short propertyId;
    private final short numberOfElements;
    private final short startIndex;
    private final byte[] data;

    public PropertyValue_Out(short objectIndex, short propertyId, short numberOfElements, short startIndex, byte[] data) {
        this.objectIndex = objectIndex;
        this.propertyId = propertyId;
        this.numberOfElements = numberOfElements;
        this.startIndex = startIndex;
        this.data = data;
    }

    public short getObjectIndex() {
        return objectIndex;
    }

    public short getPropertyId() {
        return propertyId;
    }

    public short getNumberOfElements() {
        return numberOfElements;
    }

    public short getStartIndex() {
        return startIndex;
    }

    public byte[] getData() {
        return data;
    }

    @Override
    public String toString() {
        return "PropertyValue_Out[" + "objectIndex=" + objectIndex + ", " + "propertyId=" + propertyId + ", " + "numberOfElements=" + numberOfElements + ", " + "startIndex=" + startIndex + ", " + "data=" + Arrays.toString(data) + "]";
    }
}
