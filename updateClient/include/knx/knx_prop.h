#pragma once
// Device-object properties (interface object index 0) that the update
// engine reads and writes; 1 element at start index 1.

#define UPDATE_PROP_OBJECT_INDEX 0
#define PID_UPDATE_ID 220    // the device's own Update ID, 4 octets, most significant first
#define PID_UPDATE_FLAG 221  // the running stack's pattern (BOOTLOADER_*_PATTERN)
