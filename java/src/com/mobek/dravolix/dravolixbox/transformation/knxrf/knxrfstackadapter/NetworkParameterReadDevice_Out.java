package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.Arrays;

/** The device's answer to a network parameter read: the test info it returned, then its result. Built by the native device services. */
public class NetworkParameterReadDevice_Out {
    private final int objectType;
    private final short propertyId;
    private final byte[] testInfoAndResult;

    public NetworkParameterReadDevice_Out(int objectType, short propertyId, byte[] testInfoAndResult) {
        this.objectType = objectType;
        this.propertyId = propertyId;
        this.testInfoAndResult = testInfoAndResult;
    }

    public int getObjectType() {
        return objectType;
    }

    public short getPropertyId() {
        return propertyId;
    }

    public byte[] getTestInfoAndResult() {
        return testInfoAndResult;
    }

    @Override
    public String toString() {
        return "NetworkParameterReadDevice_Out[" + "objectType=" + objectType + ", " + "propertyId=" + propertyId + ", " + "testInfoAndResult=" + Arrays.toString(testInfoAndResult) + "]";
    }
}
