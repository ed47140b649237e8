package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** A value does not fit the size of its group object. */
public class ComObjectDataFormatException extends ObjectServerFailedException {
    private static final long serialVersionUID = 1L;

    public ComObjectDataFormatException(String message) {
        super(message);
    }
}
