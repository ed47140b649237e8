package com.mobek.dravolix.dravolixbox.transformation;

/** Raised when an update process is to be created while another one is still open. */
public class UpdateProcessActiveException extends Exception {
    private static final long serialVersionUID = 1L;

    public UpdateProcessActiveException(String message) {
        super(message);
    }
}
