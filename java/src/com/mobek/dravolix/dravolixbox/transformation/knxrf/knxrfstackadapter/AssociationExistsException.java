package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** The group address is still associated with group objects. */
public class AssociationExistsException extends ObjectServerFailedException {
    private static final long serialVersionUID = 1L;

    public AssociationExistsException(String message) {
        super(message);
    }
}
