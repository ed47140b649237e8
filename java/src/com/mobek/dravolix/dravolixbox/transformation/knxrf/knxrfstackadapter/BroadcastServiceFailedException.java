package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import com.mobek.dravolix.dravolixbox.transformation.StackAdapterServiceFailedException;

/** Raised by the native broadcast services when a procedure fails and no more specific class applies. */
public class BroadcastServiceFailedException extends StackAdapterServiceFailedException {
    private static final long serialVersionUID = 1L;

    public BroadcastServiceFailedException(String message) {
        super(message);
    }
}
