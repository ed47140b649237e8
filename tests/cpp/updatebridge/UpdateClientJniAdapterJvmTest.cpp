// The update client adapter against a Java VM in the test process, for what Java cannot see:
// the port's confirmation time-out and lazy confirmation around a process, and a proxy class
// without the handle field.
#include "bridge/JvmFixture.h"

#include "support/SimTransceiver.h"
#include "vostrel/FT12SerialPortJniAdapter.h"
#include "vostrel/UpdateClientJniAdapter.h"
#include "zadode/access/FT12_SerialPort.h"

#include <gtest/gtest.h>

#include <Poco/File.h>

#include <cstdint>

#include <memory>
#include <string>

// Runs the native adapter against a live Java VM and reads its effects back from the serial port
// that test and adapter share. The first test calls create, close and destroy on the adapter
// itself and moves the time-out between calls, so that each 800 it finds was set anew. The second
// goes through the exported JNI function declared here, passing the serial port adapter as a jlong
// handle, and then checks the pending Java exception.
extern "C" void Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_createInstance(
    JNIEnv*, jobject, jlong, jobject);

using bridge_test::JvmTest;

namespace {
// Returns a local reference that the caller has to delete; the class reference is released here.
// java.lang.Object declares no fields, which is what makes the handle lookup fail in the second
// test.
jobject plainObject(JNIEnv* env)
{
    jclass objectClass = env->FindClass("java/lang/Object");
    jobject plain = env->NewObject(objectClass, env->GetMethodID(objectClass, "<init>", "()V"));
    env->DeleteLocalRef(objectClass);
    return plain;
}
}  // namespace

TEST_F(JvmTest, EachProcessRunsWithoutLazyConfirmAndEveryTearDownLeavesTheTimeoutAt800)
{
    simtest::SimTransceiver sim;
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    port->open(sim.slavePath());
    // Both settings start away from the values checked below, so a call that touched nothing would
    // fail the checks.
    port->setLDataConfirmTimeout(200);
    port->setLazyConfirm(true);
    jobject plain = plainObject(env);
    {
        // The inner block ends the adapter's life before the last two checks, while the test's own
        // pointer keeps the port alive.
        UpdateClientJniAdapter adapter(port);
        ASSERT_TRUE(adapter.createHelperInstances(env, plain, plain));

        adapter.createUpdateProcess(env, plain);
        ASSERT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(port->getLDataConfirmTimeout(), 800u);
        EXPECT_FALSE(port->isLazyConfirm()) << "the engine sends without lazy confirmation";

        port->setLDataConfirmTimeout(300);
        adapter.closeUpdateProcess(env, plain);
        ASSERT_FALSE(env->ExceptionCheck());
        EXPECT_TRUE(port->isLazyConfirm()) << "the engine gives the setting back";
        EXPECT_EQ(port->getLDataConfirmTimeout(), 800u);

        adapter.createUpdateProcess(env, plain);
        port->setLDataConfirmTimeout(300);
        adapter.destroyHelperInstances(env);
        // The destructor ends the process and sets the time-out again.
    }
    EXPECT_EQ(port->getLDataConfirmTimeout(), 800u);
    EXPECT_TRUE(port->isLazyConfirm());
    env->DeleteLocalRef(plain);
}

TEST_F(JvmTest, AProxyWithoutTheHandleFieldGetsTheLookupErrorAndNoAdapterIsLeft)
{
    Poco::File("log").createDirectories();
    FT12SerialPortJniAdapter serialPortAdapter(3);
    auto port = serialPortAdapter.getSerialPort();
    ASSERT_TRUE(port);
    port->setLDataConfirmTimeout(300);
    jobject plain = plainObject(env);
    Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_createInstance(
        env, plain, static_cast<jlong>(reinterpret_cast<std::intptr_t>(&serialPortAdapter)), plain);
    // The text joins the native function's signature with the Java error, so renaming the function
    // or changing its parameters changes this string. J is the JNI code for a long field.
    EXPECT_EQ(takeException(),
              "java.lang.InstantiationException: void "
              "Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_UpdateClientProxy_createInstance"
              "(JNIEnv*, _jobject*, jlong, _jobject*): java.lang.NoSuchFieldError: java.lang.Object.refUpdateClientJniAdapter J");
    EXPECT_EQ(port->getLDataConfirmTimeout(), 800u) << "the freed adapter set the time-out";
    env->DeleteLocalRef(plain);
}
