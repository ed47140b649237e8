package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** A group address with the same id is already stored. */
public class GroupAddressExistsException extends ObjectServerFailedException {
    private static final long serialVersionUID = 1L;

    public GroupAddressExistsException(String message) {
        super(message);
    }
}
