// The device monitor's natives and adapter against a Java VM in the test process, for what a
// Java proxy cannot show: a proxy class without the handle field, value classes without the
// constructors or getters the adapter needs, and an adapter without its JNI helper.
#include "bridge/JvmFixture.h"

#include "vostrel/DeviceMonitorJniAdapter.h"
#include "vostrel/FT12SerialPortJniAdapter.h"
#include "zadode/access/FT12_SerialPort.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <memory>

using bridge_test::JvmTest;

extern "C" void Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_createInstance(
    JNIEnv*, jobject, jlong, jobject, jobject);

namespace {
jobject newPlainObject(JNIEnv* env) {
    jclass objectClass = env->FindClass("java/lang/Object");
    jobject o = env->NewObject(objectClass, env->GetMethodID(objectClass, "<init>", "()V"));
    env->DeleteLocalRef(objectClass);
    return o;
}
}  // namespace

TEST_F(JvmTest, CreateInstanceOnAProxyWithoutTheHandleFieldRaisesInstantiationException) {
    mkdir("log", 0755);  // the serial-port adapter's log file lives there
    FT12SerialPortJniAdapter serialPort(3);
    const jlong serialHandle = static_cast<jlong>(reinterpret_cast<std::intptr_t>(&serialPort));
    jobject plain = newPlainObject(env);
    testing::internal::CaptureStderr();
    Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_knxrfstackadapter_DeviceMonitorProxy_createInstance(
        env, plain, serialHandle, plain, plain);
    const std::string described = testing::internal::GetCapturedStderr();
    EXPECT_NE(described.find("NoSuchFieldError"), std::string::npos) << described;
    EXPECT_EQ(takeException(),
              "java.lang.InstantiationException: void Java_com_mobek_dravolix_dravolixbox_transformation_knxrf_"
              "knxrfstackadapter_DeviceMonitorProxy_createInstance(JNIEnv*, _jobject*, jlong, _jobject*, _jobject*): "
              "java.lang.NoSuchFieldError: java.lang.Object.refDeviceMonitorJniAdapter J");
    env->DeleteLocalRef(plain);
}

TEST_F(JvmTest, ValueClassesWithoutTheirConstructorsOrGettersGiveNullAndRefusedAddresses) {
    auto port = std::make_shared<zadode::access::FT12_SerialPort>(false);
    DeviceMonitorJniAdapter adapter(port);
    jobject plain = newPlainObject(env);
    ASSERT_TRUE(adapter.createHelperInstances(env, plain, plain, plain));
    EXPECT_EQ(adapter.createInstance_ExtendedAddress(env, 1, 2), nullptr);
    EXPECT_EQ(adapter.createInstance_DeviceMonitorInfo(env, 1, 0, 0, 1, 0), nullptr);
    EXPECT_FALSE(env->ExceptionCheck()) << "a failed lookup stays pending";

    // An address of the template's class without the getters is refused, no record read.
    EXPECT_THROW(adapter.convertToExtendedAddress(env, plain), Poco::NullPointerException);
    EXPECT_FALSE(env->ExceptionCheck());
    // Without the helper the adapter raises nothing: the failure is only logged.
    adapter.destroyHelperInstances(env);
    adapter.destroyHelperInstances(env);
    adapter.clear(env, plain);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(adapter.keys(env, plain), nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(plain);
}

TEST_F(JvmTest, AnAdapterWithoutAPortHasNoMonitorAndMakesNoHelpers) {
    DeviceMonitorJniAdapter adapter{std::shared_ptr<zadode::access::FT12_SerialPort>()};
    jobject plain = newPlainObject(env);
    EXPECT_FALSE(adapter.createHelperInstances(env, plain, plain, plain));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(plain);
}
