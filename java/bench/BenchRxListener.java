import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.SerialPortProxy;

/**
 * Receiver of numbered L_Data.ind frames (the number in the last four
 * octets) for bench/knxd_comparison.cpp: counts them, counts gaps, repeats
 * and reorderings, notes the first and last arrival (System.nanoTime) and may
 * sleep in each callback like a slow handler.
 */
public final class BenchRxListener implements SerialPortProxy.Listener {
    private final long sleepMillis;
    private volatile int count;
    private volatile int outOfOrder;
    private volatile long firstNanos;
    private volatile long lastNanos;
    private long next;

    public BenchRxListener(long sleepMillis) {
        this.sleepMillis = sleepMillis;
    }

    @Override
    public void onRxPacket(byte[] telegram, long timestampMicros) {
        int n = telegram.length;
        if (n < 5 || telegram[0] != 0x29) return;
        long number = ((telegram[n - 4] & 0xFFL) << 24) | ((telegram[n - 3] & 0xFF) << 16)
                | ((telegram[n - 2] & 0xFF) << 8) | (telegram[n - 1] & 0xFF);
        long now = System.nanoTime();
        if (count == 0) firstNanos = now;
        lastNanos = now;
        if (number != next) outOfOrder++;
        next = number + 1;
        count++;
        if (sleepMillis > 0) {
            try {
                Thread.sleep(sleepMillis);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    public void reset() {
        count = 0;
        outOfOrder = 0;
        next = 0;
    }

    public int count() {
        return count;
    }

    public int outOfOrder() {
        return outOfOrder;
    }

    public long firstNanos() {
        return firstNanos;
    }

    public long lastNanos() {
        return lastNanos;
    }
}
