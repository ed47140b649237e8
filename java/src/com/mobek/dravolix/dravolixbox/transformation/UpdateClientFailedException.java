package com.mobek.dravolix.dravolixbox.transformation;

/** Raised by the native update client when an operation of an update process fails. */
public class UpdateClientFailedException extends Exception {
    private static final long serialVersionUID = 1L;

    public UpdateClientFailedException(String message) {
        super(message);
    }
}
