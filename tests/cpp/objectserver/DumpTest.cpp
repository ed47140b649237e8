/*
 * Pins the exact text that toString gives for a ComObject and for an event, so a changed label,
 * order or line end shows up here. The object dump is one label and value per line, and the event
 * dump puts a header before those same object dumps.
 */
#include "objectserver/ComObject.h"
#include "objectserver/ObjectServerEvents.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zadode::objectserver;

// Empty fields keep their line, including the space after the colon.
TEST(ComObjectDump, DefaultObject)
{
    EXPECT_EQ("Id: \n"
              "Name: \n"
              "Text: \n"
              "Number: 0\n"
              "FunctionText: \n"
              "VisibleDescription: \n"
              "Priority: 0\n"
              "ObjectSize: 1 Bit\n"
              "ReadFlag: Disabled\n"
              "WriteFlag: Disabled\n"
              "CommunicationFlag: Disabled\n"
              "TransmitFlag: Disabled\n"
              "UpdateFlag: Disabled\n"
              "ReadOnInitFlag: Disabled\n"
              "DatapointType: \n"
              "Data: \n"
              "LastUpdate: \n",
              toString(ComObject()));
}

TEST(ComObjectDump, EveryField)
{
    ComObject object;
    object.setId("id-1");
    object.setName("Light");
    object.setText("kitchen");
    object.setNumber(-4);
    object.setFunctionText("switch");
    object.setVisibleDescription("visible");
    object.setPriority(2);
    // Must come before setData, which would refuse two bytes under the default size code.
    object.setObjectSize(8);
    object.setReadFlag(1);
    object.setWriteFlag(0);
    // -1 here and 5 for the transmit flag check that any value other than 0 prints as Enabled.
    object.setCommunicationFlag(-1);
    object.setTransmitFlag(5);
    object.setUpdateFlag(0);
    object.setReadOnInitFlag(1);
    object.setDatapointType("DPST-9-1");
    // Bytes print as two uppercase hex digits, so 0x0A becomes 0A, with a space between bytes and
    // none after the last.
    object.setData(std::vector<unsigned char>{0x0A, 0xFF});
    // 400000000000 s lie beyond any calendar date POCO can show.
    object.setLastUpdate(400000000000LL);
    EXPECT_EQ("Id: id-1\n"
              "Name: Light\n"
              "Text: kitchen\n"
              "Number: -4\n"
              "FunctionText: switch\n"
              "VisibleDescription: visible\n"
              "Priority: 2\n"
              "ObjectSize: 2 Bytes\n"
              "ReadFlag: Enabled\n"
              "WriteFlag: Disabled\n"
              "CommunicationFlag: Enabled\n"
              "TransmitFlag: Enabled\n"
              "UpdateFlag: Disabled\n"
              "ReadOnInitFlag: Enabled\n"
              "DatapointType: DPST-9-1\n"
              "Data: 0A FF\n"
              "LastUpdate: 400000000000\n",
              toString(object));

    struct Case { int sizeCode; const char* name; };
    const Case sizes[] = {{6, "7 Bit"}, {7, "1 Byte"}, {18, "12 Bytes"}, {19, "14 Bytes"},
                          {20, "LegacyVarData"}, {21, "Unknown"}, {-1, "Unknown"}};
    for (const Case& c : sizes)
    {
        object.setObjectSize(c.sizeCode);
        // The newlines on both sides pin the whole line.
        EXPECT_NE(std::string::npos, toString(object).find(std::string("\nObjectSize: ") + c.name + "\n"))
            << c.sizeCode;
    }
}

// Each object dump already ends with a newline and gets one more, which leaves a blank line after
// every object. An empty list gives the header alone, and a code without a name prints as Unknown.
TEST(ObjectServerEventsDump, HeaderThenEachObject)
{
    auto first = std::make_shared<ComObject>();
    first->setNumber(1);
    auto second = std::make_shared<ComObject>();
    second->setNumber(2);
    EXPECT_EQ("******** ComObject Event  ********\nEvent: GroupValueWrite_Ind\n"
              " -------- ComObject  --------\n" + toString(*first) + "\n"
              " -------- ComObject  --------\n" + toString(*second) + "\n",
              ObjectServerEvents::toString(ComObjectList{first, second}, 7));
    EXPECT_EQ("******** ComObject Event  ********\nEvent: Unknown\n",
              ObjectServerEvents::toString(ComObjectList(), 42));
}
