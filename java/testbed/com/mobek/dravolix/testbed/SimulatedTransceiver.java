package com.mobek.dravolix.testbed;

/** Client of the simulated KNX RF transceiver (tests/sim/knxrf_sim.py). */
public final class SimulatedTransceiver {
    /** Path of the simulator script, from the system property set by the build. */
    public static String simulatorPath() {
        return System.getProperty("vostrel.simulator", "tests/sim/knxrf_sim.py");
    }
}
