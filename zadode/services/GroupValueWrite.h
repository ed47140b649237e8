#pragma once

#include "zadode/services/Service.h"

#include <vector>

namespace zadode {
namespace services {

// Writes a group value: one A_GroupValue_Write to a group address, by
// broadcast or system broadcast; only the local confirmation is awaited.
class GroupValueWrite : public Service {
public:
    static const std::string ServiceTypeLabel; // "GroupValueWrite"
    // The value octets follow the APCI octet; sizes of 1 to 6 bits put the
    // value into the APCI octet instead.
    static constexpr int IgnoreSizeInBits = -1;

    GroupValueWrite();
    explicit GroupValueWrite(std::shared_ptr<ServicePort> servicePort);
    GroupValueWrite(const Service& other);
    GroupValueWrite(const GroupValueWrite& other)
        : GroupValueWrite(static_cast<const Service&>(other))
    {
    }
    virtual ~GroupValueWrite();

    // Group address type; systemBroadcast clears the broadcast flag.
    virtual void setTelegramInputs(knx::cemi::Frame& frame) override;

    bool run(unsigned short groupAddress, const std::vector<unsigned char>& data, int sizeInBits, bool systemBroadcast);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
