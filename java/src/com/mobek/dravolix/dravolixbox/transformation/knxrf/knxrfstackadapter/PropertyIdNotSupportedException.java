package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when a device answers that the interface object has no such property. */
public class PropertyIdNotSupportedException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public PropertyIdNotSupportedException(String message) {
        super(message);
    }
}
