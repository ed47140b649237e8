// The cancel and the service ports of the exchanges under way.
#include "updateClient/CUpdate.h"

#include "zadode/access/FT12_SerialPort.h"
#include "zadode/services/ServicePort.h"

#include <algorithm>

namespace {

// Closed for a run that is cancelled for good (a service's next run clears
// only the cancel, not the close), cancelled so that a response wait ends.
void stopExchange(zadode::services::ServicePort& port)
{
    port.close();
    port.cancel();
}

} // namespace

void CUpdate::requestCancel()
{
    {
        std::lock_guard<std::mutex> lock(pauseMutex);
        cancelThread = true;
        for (const std::shared_ptr<zadode::services::ServicePort>& port : exchangePorts)
            stopExchange(*port);
    }
    pauseCv.notify_all();
}

CUpdate::ExchangePort::ExchangePort(CUpdate& _engine)
    : engine(_engine)
    , port(std::make_shared<zadode::services::ServicePort>(_engine.serialPort))
{
    std::lock_guard<std::mutex> lock(engine.pauseMutex);
    if (engine.cancelThread)
        stopExchange(*port);
    engine.exchangePorts.push_back(port);
}

CUpdate::ExchangePort::~ExchangePort()
{
    std::lock_guard<std::mutex> lock(engine.pauseMutex);
    std::vector<std::shared_ptr<zadode::services::ServicePort>>& ports = engine.exchangePorts;
    ports.erase(std::remove(ports.begin(), ports.end(), port), ports.end());
}
