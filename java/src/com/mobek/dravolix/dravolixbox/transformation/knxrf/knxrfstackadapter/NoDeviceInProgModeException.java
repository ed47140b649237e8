package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when a programming-mode write finds no device in programming mode. */
public class NoDeviceInProgModeException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public NoDeviceInProgModeException(String message) {
        super(message);
    }
}
