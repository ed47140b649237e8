package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.Arrays;

/** The device's answer to a user memory read or write. Built by the native device services. */
public class UserMemory_Out {
    private final long address;
    private final short number;
    private final byte[] data;

    public UserMemory_Out(long address, short number, byte[] data) {
        this.address = address;
        this.number = number;
        this.data = data;
    }

    public long getAddress() {
        return address;
    }

    public short getNumber() {
        return number;
    }

    public byte[] getData() {
        return data;
    }

    @Override
    public String toString() {
        return "UserMemory_Out[" + "address=" + address + ", " + "number=" + number + ", " + "data=" + Arrays.toString(data) + "]";
    }
}
