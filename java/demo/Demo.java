/** Walks a gateway's day against the simulated KNX RF transceiver. */
public final class Demo {
    public static void main(String[] args) {
        System.out.println("vostrel demo: nothing built yet");
    }
}
