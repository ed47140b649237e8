// The device-services adapter's exception message and its result builder, for what the Java
// proxy cannot reach: every kind of error code, and result classes that are missing or whose
// constructor throws.
#include "bridge/JvmFixture.h"

#include "vostrel/DeviceServicesJniAdapter.h"
#include "vostrel/DeviceServicesJniSupport.h"
#include "zadode/access/FT12_SerialPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using bridge_test::JvmTest;

TEST(DeviceServicesMessage, CodePartInHexAndTheServiceCodesNameFor8193To12287)
{
    // Building the message needs neither a port nor a Java VM, so this is a plain TEST with a null
    // port.
    DeviceServicesJniAdapter adapter(nullptr);
    // The rows sit on the edges of the named range: 8192 and 12288 are just outside and get the
    // hex part alone, 8193 and 12287 are just inside. 8205 still has a name, 8206 is in the range
    // without one. A negative code shows its two's complement bits.
    const struct
    {
        int code;
        std::string tail;
    } cases[] = {
        {0, " ErrorCode (0x0)\n"},
        {4106, " ErrorCode (0x100a)\n"},
        {8192, " ErrorCode (0x2000)\n"},
        {8193, " ErrorCode (0x2001) = ServicesErrorCodes::UnknownServiceType\n"},
        {8196, " ErrorCode (0x2004) = ServicesErrorCodes::NoResponseFromDevice\n"},
        {8200, " ErrorCode (0x2008) = ServicesErrorCodes::PropertyIdNotSupported\n"},
        {8205, " ErrorCode (0x200d) = ServicesErrorCodes::AccessPortNotSet\n"},
        {8206, " ErrorCode (0x200e) = Unknown ServicesErrorCodes Error Code\n"},
        {12287, " ErrorCode (0x2fff) = Unknown ServicesErrorCodes Error Code\n"},
        {12288, " ErrorCode (0x3000)\n"},
        {-1, " ErrorCode (0xffffffff)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ("sig: text" + c.tail, adapter.createExceptionMessageStringWithErrorCode("sig", "text", c.code))
            << c.code;
}

namespace
{
// takeException gives the class name, a colon and the message, so this is the start of each
// exception text expected below.
const char* const Failed =
    "com.mobek.dravolix.dravolixbox.transformation.knxrf.knxrfstackadapter.DeviceServiceFailedException: ";

class DeviceServicesBuilderTest : public JvmTest
{
protected:
    // The base SetUp may skip the test. It must then stop here, before env is used to create the
    // Java objects.
    void SetUp() override
    {
        JvmTest::SetUp();
        if (IsSkipped())
            return;
        port = std::make_shared<zadode::access::FT12_SerialPort>(false);
        adapter.reset(new DeviceServicesJniAdapter(port));
        jclass objectClass = env->FindClass("java/lang/Object");
        plain = env->NewObject(objectClass, env->GetMethodID(objectClass, "<init>", "()V"));
        env->DeleteLocalRef(objectClass);
        ASSERT_TRUE(adapter->createHelperInstances(env, plain));
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when no adapter was made and nothing is to be released.
        // The Java references have to go before the base class finishes with env.
        if (adapter)
        {
            adapter->destroyHelperInstances(env);
            // buildResult leaves a global reference in the entry; the entry belongs to the
            // fixture, so the fixture deletes it.
            if (entry.classReference)
                env->DeleteGlobalRef(entry.classReference);
            env->DeleteLocalRef(plain);
        }
        JvmTest::TearDown();
    }

    // Replaces the names alone. The class and constructor found by an earlier call stay in the
    // entry, which is what the caching checks look at.
    jobject build(const char* className, const char* descriptor, const char* text)
    {
        entry.className = className;
        entry.descriptor = descriptor;
        jstring arg = env->NewStringUTF(text);
        jobject result = adapter->buildResult(env, entry, "sig", arg);
        env->DeleteLocalRef(arg);
        return result;
    }

    std::shared_ptr<zadode::access::FT12_SerialPort> port;
    std::unique_ptr<DeviceServicesJniAdapter> adapter;
    jobject plain = nullptr;
    DeviceServicesJniAdapter::ResultClass entry{"", "", "class text", "constructor text", nullptr, nullptr};
};
}

TEST_F(DeviceServicesBuilderTest, AConstructorThatThrowsFailsTheCallInsteadOfReturningNull)
{
    // Integer serves as a result class because its String constructor can do both: it parses "42"
    // and throws for text that is no number.
    jobject ok = build("java/lang/Integer", "(Ljava/lang/String;)V", "42");
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ("", takeException());
    env->DeleteLocalRef(ok);

    EXPECT_EQ(nullptr, build("java/lang/Integer", "(Ljava/lang/String;)V", "not a number"));
    EXPECT_EQ(std::string(Failed) +
                  "sig: Eine JNI-Exception wurde beim Aufruf der Funktion NewObject geworfen. ErrorCode (0x0)\n",
              takeException());
}

TEST_F(DeviceServicesBuilderTest, AMissingClassOrConstructorIsRaisedWithItsTextAndLookedUpAgainNextTime)
{
    EXPECT_EQ(nullptr, build("no/such/Result_Out", "(Ljava/lang/String;)V", "x"));
    EXPECT_EQ(std::string(Failed) + "sig: Null pointer: class text ErrorCode (0x0)\n", takeException());
    EXPECT_EQ(nullptr, entry.classReference);

    // Integer exists but has no constructor taking a List, so the lookup gets past the class and
    // fails at the constructor. That the class is found at all shows that the failed lookup before
    // was not remembered.
    EXPECT_EQ(nullptr, build("java/lang/Integer", "(Ljava/util/List;)V", "x"));
    EXPECT_EQ(std::string(Failed) + "sig: Null pointer: constructor text ErrorCode (0x0)\n", takeException());
    EXPECT_NE(nullptr, entry.classReference); // the class found stays cached
    EXPECT_EQ(nullptr, entry.constructor);
}
