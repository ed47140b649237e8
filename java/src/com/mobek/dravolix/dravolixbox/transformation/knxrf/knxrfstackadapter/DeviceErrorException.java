package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when a device answered, but the answer does not match the request. */
public class DeviceErrorException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public DeviceErrorException(String message) {
        super(message);
    }
}
