#pragma once

#include "fftrim/StreamProcessorBase.h"

namespace StreamProcessor {

// Copies the packets of a stream by PTS without looking at key frames; an attached picture passes its
// one packet unchanged.
class Raw : public Base {
public:
    // The stream is an attached picture.
    bool thumbnail = false;

    using Base::Base;

protected:
    bool preparePacket(AVPacket* packet) override;
};

} // namespace StreamProcessor
