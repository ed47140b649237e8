#include "services/WriteLocalisationMode.h"

#include "zadode/services/NetworkParameterWriteBroadcast.h"

namespace zadode {
namespace services {

const std::string WriteLocalisationMode::ServiceTypeLabel = "WriteLocalisationMode";
const std::string WriteLocalisationMode::Enable_In = "input.Enable";

WriteLocalisationMode::~WriteLocalisationMode() = default;

void WriteLocalisationMode::setDefaults(Service& service)
{
    service.setProperty(Enable_In, false);
}

bool WriteLocalisationMode::run(bool enable)
{
    WriteLocalisationMode_In(*this).setEnable(enable);
    return Service::run();
}

bool WriteLocalisationMode::runImpl()
{
    // The broadcast service shares this service port; "input.Enable" is
    // foreign to it and stays unused there.
    NetworkParameterWriteBroadcast write(*this);
    const bool enable = WriteLocalisationMode_In(*this).getEnable();
    write.run(LocalisationObjectType, LocalisationModePropertyId, static_cast<unsigned char>(enable ? 1 : 0));
    return true;
}

} // namespace services
} // namespace zadode
