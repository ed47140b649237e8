package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** No group address with the given id is stored. */
public class GroupAddressNotFoundException extends ObjectServerFailedException {
    private static final long serialVersionUID = 1L;

    public GroupAddressNotFoundException(String message) {
        super(message);
    }
}
