package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import java.util.Arrays;

/**
 * One group object of the gateway as the native object server sees it.
 *
 * The native side reads and writes the sixteen fields directly, by name and type,
 * and creates instances with the constructor without arguments: keep both as they are.
 * {@code lastUpdate} is given to the server in seconds since 1970 and comes back from it
 * in microseconds since 1970.
 */
public class ComObject {
    private String id = "";
    private String name = "";
    private int number;
    private int objectSize;
    private boolean readFlag;
    private boolean writeFlag;
    private boolean communicationFlag;
    private boolean transmitFlag;
    private boolean updateFlag;
    private boolean readOnInitFlag;
    private String functionText = "";
    private String visibleDescription = "";
    private int priority;
    private String datapointType = "";
    private byte[] value;
    private long lastUpdate;

    public ComObject() {
    }

    public String getId() { return id; }
    public void setId(String id) { this.id = id; }
    public String getName() { return name; }
    public void setName(String name) { this.name = name; }
    public int getNumber() { return number; }
    public void setNumber(int number) { this.number = number; }
    public int getObjectSize() { return objectSize; }
    public void setObjectSize(int objectSize) { this.objectSize = objectSize; }
    public boolean getReadFlag() { return readFlag; }
    public void setReadFlag(boolean readFlag) { this.readFlag = readFlag; }
    public boolean getWriteFlag() { return writeFlag; }
    public void setWriteFlag(boolean writeFlag) { this.writeFlag = writeFlag; }
    public boolean getCommunicationFlag() { return communicationFlag; }
    public void setCommunicationFlag(boolean communicationFlag) { this.communicationFlag = communicationFlag; }
    public boolean getTransmitFlag() { return transmitFlag; }
    public void setTransmitFlag(boolean transmitFlag) { this.transmitFlag = transmitFlag; }
    public boolean getUpdateFlag() { return updateFlag; }
    public void setUpdateFlag(boolean updateFlag) { this.updateFlag = updateFlag; }
    public boolean getReadOnInitFlag() { return readOnInitFlag; }
    public void setReadOnInitFlag(boolean readOnInitFlag) { this.readOnInitFlag = readOnInitFlag; }
    public String getFunctionText() { return functionText; }
    public void setFunctionText(String functionText) { this.functionText = functionText; }
    public String getVisibleDescription() { return visibleDescription; }
    public void setVisibleDescription(String visibleDescription) { this.visibleDescription = visibleDescription; }
    public int getPriority() { return priority; }
    public void setPriority(int priority) { this.priority = priority; }
    public String getDatapointType() { return datapointType; }
    public void setDatapointType(String datapointType) { this.datapointType = datapointType; }
    public byte[] getValue() { return value; }
    public void setValue(byte[] value) { this.value = value; }
    public long getLastUpdate() { return lastUpdate; }
    public void setLastUpdate(long lastUpdate) { this.lastUpdate = lastUpdate; }

    @Override
    public String toString() {
        return "ComObject[number=" + number + ", id=" + id + ", name=" + name + ", objectSize=" + objectSize
                + ", value=" + Arrays.toString(value) + "]";
    }
}
