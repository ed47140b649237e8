package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

/** The update run's fixed pauses in milliseconds, shortened for tests that do not look at pacing. */
final class UpdateRunPauses {
    static {
        System.loadLibrary("vostrel");
        System.loadLibrary("vostrel_testhooks");
    }

    private UpdateRunPauses() {}

    static native void set(long afterStart, long afterTest, long standardRetry, long stackPoll);

    static void shorten() {
        set(20, 10, 20, 20);
    }

    static void real() {
        set(6000, 2000, 6000, 1000);
    }
}
