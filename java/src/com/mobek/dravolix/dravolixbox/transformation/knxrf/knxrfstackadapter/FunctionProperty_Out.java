package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.Arrays;

/** The device's answer to a function property command or state read. Built by the native device services. */
public class FunctionProperty_Out {
    private final short returnCode;
    private final short objectIndex;
    private final byte[] data;

    public FunctionProperty_Out(short returnCode, short objectIndex, byte[] data) {
        this.returnCode = returnCode;
        this.objectIndex = objectIndex;
        this.data = data;
    }

    public short getReturnCode() {
        return returnCode;
    }

    public short getObjectIndex() {
        return objectIndex;
    }

    public byte[] getData() {
        return data;
    }

    @Override
    public String toString() {
        return "FunctionProperty_Out[" + "returnCode=" + returnCode + ", " + "objectIndex=" + objectIndex + ", " + "data=" + Arrays.toString(data) + "]";
    }
}
