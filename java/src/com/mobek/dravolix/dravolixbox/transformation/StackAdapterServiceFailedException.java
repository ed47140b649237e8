package com.mobek.dravolix.dravolixbox.transformation;

/** Raised by the native stack when a service of a proxy fails. */
public class StackAdapterServiceFailedException extends Exception {
    private static final long serialVersionUID = 1L;

    public StackAdapterServiceFailedException(String message) {
        super(message);
    }
}
