package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when a programming-mode write gets more than one answer from devices in programming mode. */
public class MoreDevicesInProgModeException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public MoreDevicesInProgModeException(String message) {
        super(message);
    }
}
