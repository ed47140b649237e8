package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.Arrays;

/** The object indexes at which a device holds instances of an interface object type. Built by the native device services. */
public class ObjectIndexRead_Out {
    private final int objectType;
    private final short startInstance;
    private final short numberOfInstances;
    private final byte[] objectIndexes;

    public ObjectIndexRead_Out(int objectType, short startInstance, short numberOfInstances, byte[] objectIndexes) {
        this.objectType = objectType;
        this.startInstance = startInstance;
        this.numberOfInstances = numberOfInstances;
        this.objectIndexes = objectIndexes;
    }

    public int getObjectType() {
        return objectType;
    }

    public short getStartInstance() {
        return startInstance;
    }

    public short getNumberOfInstances() {
        return numberOfInstances;
    }

    public byte[] getObjectIndexes() {
        return objectIndexes;
    }

    @Override
    public String toString() {
        return "ObjectIndexRead_Out[" + "objectType=" + objectType + ", " + "startInstance=" + startInstance + ", " + "numberOfInstances=" + numberOfInstances + ", " + "objectIndexes=" + Arrays.toString(objectIndexes) + "]";
    }
}
