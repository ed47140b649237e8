#pragma once
// The Update ID bases of the library's live update processes. Devices take
// every request whose base is their own, so two live processes never share
// one: a base wanted while in use is raised to the next one that is free.

class UpdateIdBases {
public:
    // Claims the base `wanted` (bits 8..31; bits 0..7 are ignored) or, when a
    // live process holds it, the next free one above it (wrapping within 32
    // bits). The result stays in use until released.
    static unsigned int claim(unsigned int wanted);
    // Frees a base claimed before; nothing for one not in use.
    static void release(unsigned int base);
};
