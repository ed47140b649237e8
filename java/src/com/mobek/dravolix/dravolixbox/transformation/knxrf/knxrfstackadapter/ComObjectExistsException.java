package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** A group object with the same number is already stored. */
public class ComObjectExistsException extends ObjectServerFailedException {
    private static final long serialVersionUID = 1L;

    public ComObjectExistsException(String message) {
        super(message);
    }
}
