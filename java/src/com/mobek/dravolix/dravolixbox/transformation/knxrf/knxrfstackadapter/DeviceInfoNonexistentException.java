package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** Raised by {@link DeviceMonitorProxy#get} for a device the monitor has not heard. */
public class DeviceInfoNonexistentException extends DeviceMonitorFailedException {
    private static final long serialVersionUID = 1L;

    public DeviceInfoNonexistentException(String message) {
        super(message);
    }
}
