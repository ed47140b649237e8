package com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter;

import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertBadHandlesRefused;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertLogged;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.assertRaises;
import static com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.bytes;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.NativeChecks.Native;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

/** Handle checks, creation and destruction of the object-server proxy. */
class ObjectServerProxyFrameTest extends ObjectServerTestBase {
    private static final String REF_ZERO = "Übergebene Referenz auf den ObjectServerJniAdapter ist ungültig (ref = 0).";
    private static final String CREATE = "void " + PREFIX
            + "createInstance(JNIEnv*, _jobject*, jlong, _jstring*, _jobject*)";

    /** Every native method but createInstance, called on the handle h. */
    private static List<Native> natives(ObjectServerProxy p, long h) {
        return Arrays.asList(
                new Native("void " + PREFIX + "destroyInstance(JNIEnv*, _jobject*, jlong)", () -> p.destroyInstance(h)),
                new Native("_jobject* " + PREFIX + "getData(JNIEnv*, _jobject*, jlong, jint)", () -> p.getData(h, 1)),
                new Native("void " + PREFIX + "addComObject(JNIEnv*, _jobject*, jlong, _jobject*)",
                        () -> p.addComObject(h, object(1, 7))),
                new Native("void " + PREFIX + "updateComObject(JNIEnv*, _jobject*, jlong, _jobject*)",
                        () -> p.updateComObject(h, object(1, 7))),
                new Native("void " + PREFIX + "removeComObject(JNIEnv*, _jobject*, jlong, jint)", () -> p.removeComObject(h, 1)),
                new Native("void " + PREFIX + "setData(JNIEnv*, _jobject*, jlong, jint, _jbyteArray*)",
                        () -> p.setData(h, 1, bytes(1))),
                new Native("void " + PREFIX + "writeToBus(JNIEnv*, _jobject*, jlong, jint, _jbyteArray*, jboolean)",
                        () -> p.writeToBus(h, 1, bytes(1), true)),
                new Native("_jobject* " + PREFIX + "readFromBus(JNIEnv*, _jobject*, jlong, jint)", () -> p.readFromBus(h, 1)),
                new Native("void " + PREFIX + "readOnInit(JNIEnv*, _jobject*, jlong, jint)", () -> p.readOnInit(h, 0)),
                new Native("void " + PREFIX + "clear(JNIEnv*, _jobject*, jlong)", () -> p.clear(h)),
                new Native("void " + PREFIX + "addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2"
                        + "(JNIEnv*, _jobject*, jlong, _jstring*, jint, _jstring*)", () -> p.addGroupAddress(h, "a", 1, "n")),
                new Native("void " + PREFIX + "addGroupAddress__JLjava_lang_String_2ILjava_lang_String_2J"
                        + "(JNIEnv*, _jobject*, jlong, _jstring*, jint, _jstring*, jlong)",
                        () -> p.addGroupAddress(h, "a", 1, "n", 5L)),
                new Native("void " + PREFIX + "removeGroupAddress(JNIEnv*, _jobject*, jlong, _jstring*)",
                        () -> p.removeGroupAddress(h, "a")),
                new Native("void " + PREFIX + "setAssociations(JNIEnv*, _jobject*, jlong, jint, _jstring*, _jobject*)",
                        () -> p.setAssociations(h, 1, "a", new ArrayList<>())),
                new Native("_jobject* " + PREFIX + "getAssociations(JNIEnv*, _jobject*, jlong, jint)",
                        () -> p.getAssociations(h, 1)),
                new Native("void " + PREFIX + "removeAssociations(JNIEnv*, _jobject*, jlong, jint)",
                        () -> p.removeAssociations(h, 1)),
                new Native("void " + PREFIX + "connectEventSignal(JNIEnv*, _jobject*, jlong)", () -> p.connectEventSignal(h)),
                new Native("void " + PREFIX + "disconnectEventSignal(JNIEnv*, _jobject*, jlong)",
                        () -> p.disconnectEventSignal(h)),
                new Native("void " + PREFIX + "enableAllObjectServerEvents(JNIEnv*, _jobject*, jlong, jboolean)",
                        () -> p.enableAllObjectServerEvents(h, true)),
                new Native("void " + PREFIX + "addSumstateDatapointComObject(JNIEnv*, _jobject*, jlong, jint, jint)",
                        () -> p.addSumstateDatapointComObject(h, 1, 2)),
                new Native("void " + PREFIX + "removeSumstateDatapointComObject(JNIEnv*, _jobject*, jlong, jint)",
                        () -> p.removeSumstateDatapointComObject(h, 1)),
                new Native("void " + PREFIX + "clearSumstateDatapointComObjects(JNIEnv*, _jobject*, jlong)",
                        () -> p.clearSumstateDatapointComObjects(h)));
    }

    @Test
    void everyMethodRefusesHandleZeroAndAHandleWithoutLowWord() {
        ObjectServerProxy p = new ObjectServerProxy();
        List<Native> zero = natives(p, 0);
        assertEquals(22, zero.size());
        assertBadHandlesRefused(h -> natives(p, h), ObjectServerFailedException.class, REF_ZERO,
                "Keine gültige ObjectServerJniAdapter-Instanz vorhanden.");
    }

    @Test
    void createInstanceRefusesABadSerialPortHandleAndANullTemplate() throws Exception {
        ObjectServerProxy p = new ObjectServerProxy();
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Übergebene Referenz auf den FT12SerialPortJniAdapter ist ungültig (ref = 0).",
                () -> p.createInstance(0, ":memory:", new ComObject()));
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Keine gültige FT12SerialPortJniAdapter-Instanz vorhanden.",
                () -> p.createInstance(1L << 32, ":memory:", new ComObject()));
        assertRaises(InstantiationException.class,
                CREATE + ": Null pointer: Keine gültige ObjectServerJniAdapter-Instanz vorhanden.",
                () -> p.createInstance(port.getHandle(), ":memory:", null));
        assertEquals(0, p.getHandle());
        assertLogged("bool ObjectServerJniAdapter::createHelperInstances(JNIEnv*, _jobject*, _jobject*): "
                + "Null pointer: Keine gültige (Java) ComObject-Instanz vorhanden.");
    }

    @Test
    void destroyedProxyRefusesItsFieldAndProxiesOnOnePortKeepSeparateStores() throws Exception {
        server.addComObject(ref, object(1, 7));
        for (String name : new String[] {"", null, "any.db"}) {
            ObjectServerProxy other = new ObjectServerProxy();
            other.createInstance(port.getHandle(), name, new ComObject());
            assertNotEquals(ref, other.getHandle());
            // Each store is its own: the other proxy has no object 1 and may add one.
            assertThrows(ComObjectNotFoundException.class, () -> other.getData(other.getHandle(), 1));
            other.addComObject(other.getHandle(), object(1, 7));
            other.destroyInstance(other.getHandle());
            assertEquals(0, other.getHandle());
            assertRaises(ObjectServerFailedException.class,
                    "void " + PREFIX + "clear(JNIEnv*, _jobject*, jlong): " + REF_ZERO,
                    () -> other.clear(other.getHandle()));
        }
        assertEquals(1, server.getData(ref, 1).getNumber());
    }
}
