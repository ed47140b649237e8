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
    GroupValueWrite();
    explicit GroupValueWrite(std::shared_ptr<ServicePort> servicePort);
    GroupValueWrite(const Service& other);
    GroupValueWrite(const GroupValueWrite& other) : GroupValueWrite(static_cast<const Service&>(other)) {}
    virtual ~GroupValueWrite();

    bool run(unsigned short groupAddress, const std::vector<unsigned char>& data, int sizeInBits, bool systemBroadcast);

protected:
    virtual void validateInputsImpl() override;
    virtual bool runImpl() override;

private:
    void setProperties();
};

} // namespace services
} // namespace zadode
