package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** Raised by the native object server when an operation fails; the base of its more specific errors. */
public class ObjectServerFailedException extends Exception {
    private static final long serialVersionUID = 1L;

    public ObjectServerFailedException(String message) {
        super(message);
    }
}
