#pragma once
// Lazy confirmation of a port is off while any update process uses the port:
// every exchange of the engine relies on the port's confirmation wait. The
// users of one port are counted; the setting that the first user found comes
// back when the last one lets go, whatever order the processes end in.

#include <memory>

namespace zadode {
namespace access {
class FT12_SerialPort;
}
} // namespace zadode

class LazyConfirmUsers {
public:
    // Switches lazy confirmation off for one more user of the port.
    static void take(const std::shared_ptr<zadode::access::FT12_SerialPort>& port);
    // One user less; the last one gives the port its setting back. The port
    // must have been taken by this user.
    static void giveBack(const std::shared_ptr<zadode::access::FT12_SerialPort>& port);
};
