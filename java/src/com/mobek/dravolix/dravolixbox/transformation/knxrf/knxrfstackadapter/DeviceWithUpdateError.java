package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/**
 * A device that dropped out of a firmware update: its KNX RF serial number (48 bits, first byte
 * most significant) and why ({@link #DEVICE_ERROR} or {@link #DEVICE_OVER_REPEATER}).
 *
 * The object passed to {@link UpdateClientProxy#createInstance} only names the class of the
 * objects that status reports carry; its values are not read.
 */
public class DeviceWithUpdateError {
    /** The device failed during the update. */
    public static final int DEVICE_ERROR = 0;
    /** The device returned to its standard firmware but cannot be updated over a repeater. */
    public static final int DEVICE_OVER_REPEATER = 1;

    private final Long serialNumber;
    private final int errorCode;

    public DeviceWithUpdateError(Long serialNumber, int errorCode) {
        this.serialNumber = serialNumber;
        this.errorCode = errorCode;
    }

    public Long getSerialNumber() {
        return serialNumber;
    }

    public int getErrorCode() {
        return errorCode;
    }

    @Override
    public String toString() {
        return String.format("DeviceWithUpdateError(0x%012X, %d)", serialNumber, errorCode);
    }
}
