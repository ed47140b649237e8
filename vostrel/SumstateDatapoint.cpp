/*
 * Cuts the fields out of a sum-state value, decides whether it needs a reply and recognises
 * repeats. The static getters work on the passed value alone; checkDataAlreadyUsed compares their
 * results with the remembered fields and replaces these when the value is new. Nothing is locked,
 * so threads sharing a record must take turns.
 */
#include "vostrel/SumstateDatapoint.h"

namespace
{
const unsigned int SerialNumberOffset = 1;
const unsigned int SerialNumberLength = 6;
const unsigned int CommandOffset = 9;
const unsigned int SequenceCounterOffset = 11;
const unsigned int FieldLength = 2;
const unsigned int ConnectionCodeOffset = 13;

// A value of the wrong size yields an empty result. With the size fixed at 14 the callers' ranges
// stay inside it; the furthest ends at 11 + 2 = 13.
SumstateDatapoint::Bytes slice(const SumstateDatapoint::Bytes& value, unsigned int offset, unsigned int length)
{
    if (value.size() != SumstateDatapoint::ValueLength)
        return SumstateDatapoint::Bytes();
    return SumstateDatapoint::Bytes(value.begin() + offset, value.begin() + offset + length);
}
}

// A new record matches nothing, because code 0 and empty fields fail the check methods.
SumstateDatapoint::SumstateDatapoint()
    : connectionCode(0), sendGroupAddressCorrespondingSSGI(0)
{
}

SumstateDatapoint::~SumstateDatapoint()
{
}

void SumstateDatapoint::setConnectionCode(unsigned char code)
{
    connectionCode = code;
}

void SumstateDatapoint::setCommand(const Bytes& value)
{
    command = value;
}

void SumstateDatapoint::setSequenceCounter(const Bytes& value)
{
    sequenceCounter = value;
}

void SumstateDatapoint::setSendGroupAddressCorrespondingSSGI(unsigned short address)
{
    sendGroupAddressCorrespondingSSGI = address;
}

bool SumstateDatapoint::checkConnectionCode(unsigned char code) const
{
    // 0 doubles as the mark for nothing remembered, so a value with code 0 is not a repeat even
    // when it arrives twice.
    return connectionCode != 0 && connectionCode == code;
}

bool SumstateDatapoint::checkCommand(const Bytes& other) const
{
    return !command.empty() && command == other;
}

bool SumstateDatapoint::checkSequenceCounter(const Bytes& other) const
{
    return !sequenceCounter.empty() && sequenceCounter == other;
}

SumstateDatapoint::Bytes SumstateDatapoint::getSerialNumberFromData(const Bytes& value)
{
    return slice(value, SerialNumberOffset, SerialNumberLength);
}

SumstateDatapoint::Bytes SumstateDatapoint::getCommandFromData(const Bytes& value)
{
    return slice(value, CommandOffset, FieldLength);
}

SumstateDatapoint::Bytes SumstateDatapoint::getSequenceCounterFromData(const Bytes& value)
{
    return slice(value, SequenceCounterOffset, FieldLength);
}

unsigned char SumstateDatapoint::getConnectionCodeFromData(const Bytes& value)
{
    if (value.size() != ValueLength)
        return 0;
    return value[ConnectionCodeOffset];
}

SumstateDatapoint::Bytes SumstateDatapoint::getResponseDataFromData(const Bytes& value)
{
    if (value.size() != ValueLength)
        return Bytes();
    // Counter bytes 0x12 0x34 give the reply FF 12 34.
    Bytes reply;
    reply.push_back(ReplyMarker);
    reply.push_back(value[SequenceCounterOffset]);
    reply.push_back(value[SequenceCounterOffset + 1]);
    return reply;
}

bool SumstateDatapoint::isResponseRequired(const Bytes& value, const Bytes& ownSerialNumber) const
{
    // The remembered fields play no part, so a repeated value still requires a reply.
    return value.size() == ValueLength && sendGroupAddressCorrespondingSSGI != 0
        && ownSerialNumber.size() == SerialNumberLength && getSerialNumberFromData(value) == ownSerialNumber;
}

bool SumstateDatapoint::checkDataAlreadyUsed(const Bytes& value)
{
    // False here does not mean a usable new value: the wrong size is turned away and the
    // remembered fields stay as they were.
    if (value.size() != ValueLength)
        return false;
    const unsigned char code = getConnectionCodeFromData(value);
    const Bytes counter = getSequenceCounterFromData(value);
    const Bytes cmd = getCommandFromData(value);
    // All three must match: the same code and command with counter 00 06 after 00 05 is new. Only
    // the last new value is remembered, so the sequence A, B, A yields no repeat.
    if (checkConnectionCode(code) && checkCommand(cmd) && checkSequenceCounter(counter))
        return true;
    // The three fields are replaced together so that they describe one and the same value.
    connectionCode = code;
    sequenceCounter = counter;
    command = cmd;
    return false;
}
