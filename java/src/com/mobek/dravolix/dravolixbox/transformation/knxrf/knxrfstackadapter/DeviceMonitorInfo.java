package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/**
 * What the device monitor knows of one device: the L_Data.ind frames counted for it and the
 * radio information of its latest frame that carried any (all 0 until one arrives).
 */
public class DeviceMonitorInfo {
    public static final byte SIGNAL_VOID = 0;
    public static final byte SIGNAL_WEAK = 1;
    public static final byte SIGNAL_MEDIUM = 2;
    public static final byte SIGNAL_STRONG = 3;

    private final long indCount;
    private final byte signalStrength;
    private final byte rfIntSignalStrength;
    private final byte batteryStatus;
    private final byte rfTransmitterType;

    /** A template for {@link DeviceMonitorProxy#createInstance}; its values are not read. */
    public DeviceMonitorInfo() {
        this(0, (byte) 0, (byte) 0, (byte) 0, (byte) 0);
    }

    public DeviceMonitorInfo(long indCount, byte signalStrength, byte rfIntSignalStrength, byte batteryStatus,
                             byte rfTransmitterType) {
        this.indCount = indCount;
        this.signalStrength = signalStrength;
        this.rfIntSignalStrength = rfIntSignalStrength;
        this.batteryStatus = batteryStatus;
        this.rfTransmitterType = rfTransmitterType;
    }

    /** Frames counted, 0 to 2^32 - 1 (the count wraps). */
    public long getIndCount() {
        return indCount;
    }

    /** Received signal strength, 0 void to 3 strong. */
    public byte getSignalStrength() {
        return signalStrength;
    }

    /** Signal strength of the sender's RF interface, 0 void to 3 strong. */
    public byte getRfIntSignalStrength() {
        return rfIntSignalStrength;
    }

    /** 1 battery ok, 0 battery weak. */
    public byte getBatteryStatus() {
        return batteryStatus;
    }

    /** 1 unidirectional transmitter, 0 bidirectional. */
    public byte getRfTransmitterType() {
        return rfTransmitterType;
    }

    @Override
    public String toString() {
        return "frames " + indCount + ", signal " + signalStrength + ", RF interface signal " + rfIntSignalStrength
                + ", battery " + (batteryStatus != 0 ? "ok" : "weak") + ", "
                + (rfTransmitterType != 0 ? "unidirectional" : "bidirectional");
    }
}
