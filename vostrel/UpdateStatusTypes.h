#pragma once

// What the update client reports to Java: the state of a process and why a
// device dropped out, both passed as ints, and the devices that dropped out
// by serial number (ascending, first byte most significant).

#include "zadode/knx/SixByteArray.h"

#include <map>

enum EUpdateStatus : int { NOT_STARTED = 0, RUNNING = 1, FINISHED = 2 };

enum EUpdateErrorCodes : int { DEVICE_ERROR = 0, DEVICE_OVER_REPEATER = 1 };

typedef std::map<zadode::knx::SixByteArray, EUpdateErrorCodes> DeviceErrorMap;
