#ifndef ZADODE_KNX_APPLICATIONTELEGRAMSCAFFOLD_H
#define ZADODE_KNX_APPLICATIONTELEGRAMSCAFFOLD_H

#include "zadode/knx/AddressType.h"
#include "zadode/knx/BroadcastType.h"

namespace zadode {
namespace knx {

// The telegram of one application service: a GenericTelegram with the
// service's APCI and its payload formatter behind the frame's own fields.
// APCI is the service code as Frame::getApci gives it (for a four-bit
// service without its data bits, which the caller sets with setApciData).
template <class Telegram, unsigned short APCI, class DataFormatter>
class ApplicationTelegramScaffold : public Telegram
{
public:
    static const unsigned short Apci = APCI;

    // The message code comes from the telegram; then the payload is appended
    // and the defaults are set.
    ApplicationTelegramScaffold()
    {
        this->addFormatter(&data_);
        setDefaults();
    }
    ~ApplicationTelegramScaffold() override {}

    DataFormatter& getDataFormatter() { return data_; }
    const DataFormatter& getDataFormatter() const { return data_; }

    // The frame's defaults, this APCI, and the service's default address
    // type and broadcast flag.
    void setDefaults() override
    {
        Telegram::setDefaults();
        this->setApci(APCI);
        this->setAddressType(AddressType::getDefaultAddressType(APCI));
        this->setSystemBroadcastFlag(BroadcastType::getDefaultBroadcastType(APCI) == BroadcastType::Broadcast);
    }

    // Message code right, every field read in full, and this APCI.
    bool isValid() const override { return Telegram::isValid() && this->getApci() == APCI; }

    void prepareWrite() override
    {
        this->setApci(APCI);
        Telegram::prepareWrite();
    }

private:
    DataFormatter data_;
};

} // namespace knx
} // namespace zadode

#endif
