package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** Raised by the native device monitor when an operation fails; the base of its more specific errors. */
public class DeviceMonitorFailedException extends Exception {
    private static final long serialVersionUID = 1L;

    public DeviceMonitorFailedException(String message) {
        super(message);
    }
}
