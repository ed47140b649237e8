package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when a device answered with a negative response (no elements, no return code, descriptor type not supported). */
public class NegativeResponseException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public NegativeResponseException(String message) {
        super(message);
    }
}
