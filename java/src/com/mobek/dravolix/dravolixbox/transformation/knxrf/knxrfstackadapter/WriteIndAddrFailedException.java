package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when the individual address read back after a write is not the one written. */
public class WriteIndAddrFailedException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public WriteIndAddrFailedException(String message) {
        super(message);
    }
}
