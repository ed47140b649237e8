#pragma once

#include <vector>

// One registered sum-state group object: the send group address of its replies and what is
// remembered of the last value that was no repeat.
//
// A sum-state value is 14 bytes (size code 19):
//   offset 0       not examined
//   offset 1..6    serial number of the device that must acknowledge
//   offset 7..8    not examined
//   offset 9..10   command
//   offset 11..12  sequence counter (copied into the reply)
//   offset 13      connection code (0 never matches)
// The fields are compared and copied as bytes, never read as numbers.
// The reply is 3 bytes: 0xFF, then bytes 11 and 12 of the value.
class SumstateDatapoint
{
public:
    typedef std::vector<unsigned char> Bytes;

    static constexpr unsigned int ValueLength = 14;
    static constexpr unsigned char ReplyMarker = 0xFF;

    SumstateDatapoint();
    virtual ~SumstateDatapoint();

    void setConnectionCode(unsigned char code);
    void setCommand(const Bytes& command);
    void setSequenceCounter(const Bytes& counter);
    void setSendGroupAddressCorrespondingSSGI(unsigned short address);

    unsigned char getConnectionCode() const { return connectionCode; }
    const Bytes& getCommand() const { return command; }
    const Bytes& getSequenceCounter() const { return sequenceCounter; }
    unsigned short getSendGroupAddressCorrespondingSSGI() const { return sendGroupAddressCorrespondingSSGI; }

    bool checkConnectionCode(unsigned char code) const;
    bool checkCommand(const Bytes& other) const;
    bool checkSequenceCounter(const Bytes& other) const;

    static Bytes getSerialNumberFromData(const Bytes& value);
    static Bytes getCommandFromData(const Bytes& value);
    static Bytes getSequenceCounterFromData(const Bytes& value);
    static unsigned char getConnectionCodeFromData(const Bytes& value);
    static Bytes getResponseDataFromData(const Bytes& value);

    // True when the value is addressed to the own serial number and this record has a
    // send group address to reply to.
    bool isResponseRequired(const Bytes& value, const Bytes& ownSerialNumber) const;

    // Repeat test: true when connection code, command and sequence counter equal the
    // remembered ones. A value that is no repeat becomes the remembered one.
    bool checkDataAlreadyUsed(const Bytes& value);

private:
    unsigned char connectionCode;
    Bytes sequenceCounter;
    Bytes command;
    unsigned short sendGroupAddressCorrespondingSSGI;
};
