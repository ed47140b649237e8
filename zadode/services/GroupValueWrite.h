#pragma once

#include "zadode/services/ServiceDefaults.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a group value: one A_GroupValue_Write to a group address, by
// broadcast or system broadcast; only the local confirmation is awaited.
class GroupValueWrite : public ServiceDefaults<GroupValueWrite, Service> {
public:
    static const std::string ServiceTypeLabel; // "GroupValueWrite"
    // The value octets follow the APCI octet; sizes of 1 to 6 bits put the
    // value into the APCI octet instead.
    static constexpr int IgnoreSizeInBits = -1;

    using ServiceDefaults::ServiceDefaults;

    // Group address type; systemBroadcast clears the broadcast flag.
    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;

    bool run(unsigned short groupAddress, const std::vector<unsigned char>& data, int sizeInBits, bool systemBroadcast);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    friend ServiceDefaults;
    static void setDefaults(Service& service);
};

} // namespace services
} // namespace zadode
