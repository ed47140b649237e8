package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** Fails the next starts of the library's localisation renewal thread, as a process out of threads does. */
final class RenewalThreadStarts {
    static {
        System.loadLibrary("vostrel");
        System.loadLibrary("vostrel_testhooks");
    }

    private RenewalThreadStarts() {}

    /** The next {@code count} starts fail; 0 lets them succeed again. */
    static native void failNext(int count);
}
