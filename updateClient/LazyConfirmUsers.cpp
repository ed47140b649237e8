#include "updateClient/LazyConfirmUsers.h"

#include "zadode/access/FT12_SerialPort.h"

#include <map>
#include <mutex>

namespace {

struct PortUse {
    unsigned int users = 0;
    bool saved = false; // the setting the first user found
};

std::mutex& usesMutex()
{
    static std::mutex m;
    return m;
}

// Keyed by the port's address: each user holds the port, so it lives while it has users.
std::map<const zadode::access::FT12_SerialPort*, PortUse>& uses()
{
    static std::map<const zadode::access::FT12_SerialPort*, PortUse> m;
    return m;
}

} // namespace

void LazyConfirmUsers::take(const std::shared_ptr<zadode::access::FT12_SerialPort>& port)
{
    std::lock_guard<std::mutex> lock(usesMutex());
    PortUse& use = uses()[port.get()];
    if (use.users == 0)
        use.saved = port->isLazyConfirm();
    ++use.users;
    port->setLazyConfirm(false);
}

void LazyConfirmUsers::giveBack(const std::shared_ptr<zadode::access::FT12_SerialPort>& port)
{
    std::lock_guard<std::mutex> lock(usesMutex());
    std::map<const zadode::access::FT12_SerialPort*, PortUse>::iterator it = uses().find(port.get());
    if (it == uses().end())
        return;
    if (--it->second.users != 0)
        return;
    const bool saved = it->second.saved;
    uses().erase(it);
    port->setLazyConfirm(saved);
}
