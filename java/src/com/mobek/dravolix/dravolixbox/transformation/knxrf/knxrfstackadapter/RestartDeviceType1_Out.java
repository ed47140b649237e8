package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** The device's answer to a master reset. Built by the native device services. */
public class RestartDeviceType1_Out {
    private final short errorCode;
    private final int processTime;

    public RestartDeviceType1_Out(short errorCode, int processTime) {
        this.errorCode = errorCode;
        this.processTime = processTime;
    }

    public short getErrorCode() {
        return errorCode;
    }

    public int getProcessTime() {
        return processTime;
    }

    @Override
    public String toString() {
        return "RestartDeviceType1_Out[" + "errorCode=" + errorCode + ", " + "processTime=" + processTime + "]";
    }
}
