#pragma once
// The Update ID bases the library hands out to its update processes. A
// device keeps the Update ID written into it and takes every request with
// that base, also after its process has ended, so no base is handed out
// twice while the library is loaded: each one lies past the one before.

class UpdateIdBases {
public:
    // The base `wanted` (bits 8..31; bits 0..7 are ignored) when it lies past
    // every base handed out so far, else the one after the last one handed
    // out. Bases wrap within 32 bits, as the clock's base does, and "past" is
    // taken along that circle.
    static unsigned int claim(unsigned int wanted);
};
