package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** The device's description of one property. Built by the native device services. */
public class PropertyDescriptionRead_Out {
    private final short objectIndex;
    private final short propertyId;
    private final short propertyIndex;
    private final boolean writeEnabled;
    private final short type;
    private final short maxNumberOfElements;
    private final short readLevel;
    private final short writeLevel;

    public PropertyDescriptionRead_Out(short objectIndex, short propertyId, short propertyIndex, boolean writeEnabled, short type, short maxNumberOfElements, short readLevel, short writeLevel) {
        this.objectIndex = objectIndex;
        this.propertyId = propertyId;
        this.propertyIndex = propertyIndex;
        this.writeEnabled = writeEnabled;
        this.type = type;
        this.maxNumberOfElements = maxNumberOfElements;
        this.readLevel = readLevel;
        this.writeLevel = writeLevel;
    }

    public short getObjectIndex() {
        return objectIndex;
    }

    public short getPropertyId() {
        return propertyId;
    }

    public short getPropertyIndex() {
        return propertyIndex;
    }

    public boolean isWriteEnabled() {
        return writeEnabled;
    }

    public short getType() {
        return type;
    }

    public short getMaxNumberOfElements() {
        return maxNumberOfElements;
    }

    public short getReadLevel() {
        return readLevel;
    }

    public short getWriteLevel() {
        return writeLevel;
    }

    @Override
    public String toString() {
        return "PropertyDescriptionRead_Out[" + "objectIndex=" + objectIndex + ", " + "propertyId=" + propertyId + ", " + "propertyIndex=" + propertyIndex + ", " + "writeEnabled=" + writeEnabled + ", " + "type=" + type + ", " + "maxNumberOfElements=" + maxNumberOfElements + ", " + "readLevel=" + readLevel + ", " + "writeLevel=" + writeLevel + "]";
    }
}
