package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** A device's descriptor type 2. Built by the native device services. */
public class DeviceDescriptorType2Read_Out {
    private final int manufacturer;
    private final int applicationId;
    private final int applicationVersion;
    private final int managementProfile;
    private final int channelCountA;
    private final int channelCodeA;
    private final int channelCountB;
    private final int channelCodeB;
    private final int channelCountC;
    private final int channelCodeC;
    private final int channelCountD;
    private final int channelCodeD;

    public DeviceDescriptorType2Read_Out(int manufacturer, int applicationId, int applicationVersion, int managementProfile, int channelCountA, int channelCodeA, int channelCountB, int channelCodeB, int channelCountC, int channelCodeC, int channelCountD, int channelCodeD) {
        this.manufacturer = manufacturer;
        this.applicationId = applicationId;
        this.applicationVersion = applicationVersion;
        this.managementProfile = managementProfile;
        this.channelCountA = channelCountA;
        this.channelCodeA = channelCodeA;
        this.channelCountB = channelCountB;
        this.channelCodeB = channelCodeB;
        this.channelCountC = channelCountC;
        this.channelCodeC = channelCodeC;
        this.channelCountD = channelCountD;
        this.channelCodeD = channelCodeD;
    }

    public int getManufacturer() {
        return manufacturer;
    }

    public int getApplicationId() {
        return applicationId;
    }

    public int getApplicationVersion() {
        return applicationVersion;
    }

    public int getManagementProfile() {
        return managementProfile;
    }

    public int getChannelCountA() {
        return channelCountA;
    }

    public int getChannelCodeA() {
        return channelCodeA;
    }

    public int getChannelCountB() {
        return channelCountB;
    }

    public int getChannelCodeB() {
        return channelCodeB;
    }

    public int getChannelCountC() {
        return channelCountC;
    }

    public int getChannelCodeC() {
        return channelCodeC;
    }

    public int getChannelCountD() {
        return channelCountD;
    }

    public int getChannelCodeD() {
        return channelCodeD;
    }

    @Override
    public String toString() {
        return "DeviceDescriptorType2Read_Out[" + "manufacturer=" + manufacturer + ", " + "applicationId=" + applicationId + ", " + "applicationVersion=" + applicationVersion + ", " + "managementProfile=" + managementProfile + ", " + "channelCountA=" + channelCountA + ", " + "channelCodeA=" + channelCodeA + ", " + "channelCountB=" + channelCountB + ", " + "channelCodeB=" + channelCodeB + ", " + "channelCountC=" + channelCountC + ", " + "channelCodeC=" + channelCodeC + ", " + "channelCountD=" + channelCountD + ", " + "channelCodeD=" + channelCodeD + "]";
    }
}
