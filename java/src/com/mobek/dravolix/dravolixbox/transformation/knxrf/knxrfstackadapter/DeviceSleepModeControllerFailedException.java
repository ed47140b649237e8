package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** Raised by the native sleep-mode controller when a call fails or is refused. */
public class DeviceSleepModeControllerFailedException extends Exception {
    private static final long serialVersionUID = 1L;

    public DeviceSleepModeControllerFailedException(String message) {
        super(message);
    }
}
