package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native device services when a request to a device fails and no more specific class applies. */
public class DeviceServiceFailedException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public DeviceServiceFailedException(String message) {
        super(message);
    }
}
