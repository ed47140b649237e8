/*
 * Exercises a string-keyed bag of Poco dynamic values: how absent keys read, when typed reads
 * convert or throw, and how the bag prints itself. The first test goes from absent keys to scalar
 * conversions to stored vectors, the second fixes the text form with and without secret values.
 * Each test fills a bag of its own, so they can run in either order.
 */
#include "zadode/utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

using zadode::utility::PropertyCollection;

TEST(PropertyCollection, AbsentKeyIsEmptyAndTypedReadsFollowDynamicAnyRules)
{
    PropertyCollection bag;
    EXPECT_TRUE(bag.getProperty("input.Missing").isEmpty());
    EXPECT_FALSE(bag.hasProperty("input.Missing"));
    // The default is handed back but not stored: the getValue below still finds this key empty.
    EXPECT_EQ(42, bag.getProperty("input.Missing", 42).convert<int>());

    try {
        bag.getValue<bool>("input.Missing");
        FAIL() << "an empty value must not convert";
    } catch (const Poco::InvalidAccessException& e) {
        EXPECT_EQ("Can not convert empty value.", e.message());
    }

    // Same type unchanged, another scalar type converted, out of range refused.
    bag.setProperty("input.Enable", 1);
    EXPECT_TRUE(bag.getValue<bool>("input.Enable"));
    bag.setProperty("input.Number", static_cast<unsigned short>(300));
    EXPECT_EQ(300u, bag.getValue<unsigned int>("input.Number"));
    // 300 does not fit into the 0 to 255 of an unsigned char, so the read throws instead of
    // wrapping to 44.
    EXPECT_THROW(bag.getValue<unsigned char>("input.Number"), Poco::RangeException);

    // setProperty replaces and stores a copy.
    std::vector<unsigned char> data{1, 2, 3};
    bag.setProperty("output.Data", data);
    data.push_back(4);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), bag.getReference<std::vector<unsigned char>>("output.Data"));
    // getReference needs the exact stored type; unlike getValue it converts nothing.
    EXPECT_THROW(bag.getReference<std::vector<unsigned short>>("output.Data"), Poco::BadCastException);
}

TEST(PropertyCollection, ToStringListsKeysInOrderAndMasksSecrets)
{
    PropertyCollection bag;
    bag.setProperty("service.type", std::string("PropertyValueRead"));
    bag.setProperty("input.Key", 0x12345678u);
    bag.setSecretKey("input.Key");
    bag.setProperty("input.Enable", true);
    bag.setProperty("output.Data", std::vector<unsigned char>{0x0a, 0xff});
    bag.setProperty("output.SerialNumbers", std::vector<std::vector<unsigned char>>{{0x01, 0x02}, {0xab}});
    bag.setProperty("output.IndividualAddresses", std::vector<unsigned short>{0x1105, 65535});
    bag.setProperty("output.Empty", Poco::DynamicAny());

    // Lines are sorted by key, not by insertion: service.type went in first and comes out last.
    // Byte vectors print as hex, unsigned short vectors as decimal, so 0x1105 becomes 4357.
    EXPECT_EQ("input.Enable::true\n"
              "input.Key::********\n"
              "output.Data::0A FF\n"
              "output.Empty::\n"
              "output.IndividualAddresses::4357, 65535\n"
              "output.SerialNumbers::01 02, AB\n"
              "service.type::PropertyValueRead\n",
        bag.toString());
    // 305419896 is 0x12345678 in decimal, the form an unmasked unsigned int would take.
    EXPECT_EQ(std::string::npos, bag.toString().find("305419896"));
    // Without secrets: the same lines but the secret key's.
    EXPECT_EQ("input.Enable::true\n"
              "output.Data::0A FF\n"
              "output.Empty::\n"
              "output.IndividualAddresses::4357, 65535\n"
              "output.SerialNumbers::01 02, AB\n"
              "service.type::PropertyValueRead\n",
        bag.toStringWithoutSecrets());

    // A copy keeps the values and the masking.
    PropertyCollection copy(bag);
    EXPECT_EQ(bag.toString(), copy.toString());
}
