package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** No group object with the given number is stored. */
public class ComObjectNotFoundException extends ObjectServerFailedException {
    private static final long serialVersionUID = 1L;

    public ComObjectNotFoundException(String message) {
        super(message);
    }
}
