package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native services when the RF domain address read back after a write is not the one written. */
public class WriteDomainAddrFailedException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public WriteDomainAddrFailedException(String message) {
        super(message);
    }
}
