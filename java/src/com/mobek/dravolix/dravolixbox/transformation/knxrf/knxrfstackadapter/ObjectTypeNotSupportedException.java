package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when a device answers that it has no interface object of the requested type. */
public class ObjectTypeNotSupportedException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public ObjectTypeNotSupportedException(String message) {
        super(message);
    }
}
