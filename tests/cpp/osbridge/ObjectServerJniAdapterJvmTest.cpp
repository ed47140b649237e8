// The object-server adapter's callbacks against a Java VM in the test process, for what a
// Java proxy cannot show: a proxy whose class lacks the callback methods.
#include "bridge/JvmFixture.h"

#include "objectserver/ComObject.h"
#include "support/SimTransceiver.h"
#include "vostrel/ObjectServerJniAdapter.h"
#include "zadode/access/FT12_SerialPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using bridge_test::JvmTest;

TEST_F(JvmTest, AFailedCallbackLookupLeavesNoJavaErrorPendingOnTheCallingThread) {
    simtest::SimTransceiver sim;
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    port->open(sim.slavePath());
    ObjectServerJniAdapter adapter(":memory:", port);

    // A plain java.lang.Object as proxy and template: it has neither onEvent nor
    // onGroupValueWriteInd.
    jclass objectClass = env->FindClass("java/lang/Object");
    jobject plain = env->NewObject(objectClass, env->GetMethodID(objectClass, "<init>", "()V"));
    ASSERT_TRUE(adapter.createHelperInstances(env, plain, plain));
    adapter.enableAllObjectServerEvents(1);

    auto object = std::make_shared<zadode::objectserver::ComObject>();
    object->setNumber(1);
    object->setData({0x01});
    const std::vector<std::shared_ptr<zadode::objectserver::ComObject>> objects{object};
    for (int event : {2, 5, 7}) {
        adapter.onEvent(objects, event);
        EXPECT_FALSE(env->ExceptionCheck()) << "event " << event;
        env->ExceptionClear();
    }
    adapter.destroyHelperInstances(env);
    env->DeleteLocalRef(plain);
    env->DeleteLocalRef(objectClass);
}
