#pragma once
// The progress listener of an update run. Every operation has an empty
// body, so a listener overrides only what it needs. The engine calls it on
// its update thread only, never on the thread that started the run, and
// waits for each call; a listener that shares state with other threads
// locks it itself. The engine holds the listener without owning it.

#include "zadode/knx/SixByteArray.h"

class ITUpdaterObj {
public:
    virtual ~ITUpdaterObj() { }

    // Once at the start of a run: the image's total length / 128 (remainder dropped).
    virtual void initVal(int) { }
    // Before each block's first sending: blocks sent before it in this run, over all areas.
    virtual void setVal(int) { }
    // Once when a run ends (done, no device left, or a failure); not after a cancel.
    virtual void setValMax() { }
    // Blocks of an area (at its start and when its transfer begins), or of a correction pass.
    virtual void setBlocksForTransmission(int) { }
    virtual void setCurrentBlockNo(int) { }
    virtual void setBlockSize(int) { }
    virtual void setPageSize(int) { }
    virtual void setCurrentPage(int) { }
    // A device dropped out and is not back on its standard stack.
    virtual void setDeviceWithError(zadode::knx::SerialNumber) { }
    // A device dropped out in the test phase but is back on its standard stack.
    virtual void setDeviceOverRepeater(zadode::knx::SerialNumber) { }
};
