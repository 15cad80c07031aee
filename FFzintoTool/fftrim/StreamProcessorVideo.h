#pragma once

#include "fftrim/Mpeg2FirstGop.h"
#include "fftrim/StreamProcessorBase.h"

#include <memory>

namespace StreamProcessor {

// Copies the packets of a video stream whose PTS lies in the trim; the main stream must start on a key
// packet, and its packets read before that one (the seek may land before it) are dropped. Of the packets
// after it, those shown before the start are dropped and their durations move the following DTS earlier,
// except at the very beginning, where an input whose edit list starts inside a GOP keeps that GOP from its
// key packet on, so that the output's edit list hides its first pictures again.
class Video : public Base {
public:
    bool awaitingKeyFrame = true;
    bool variableFramerateReported = false;
    int64_t lastDuration = -1;
    int64_t dtsOffset = 0;
    // DTS generated from dtsOffset instead of taken from the packets.
    bool dtsManual = false;
    int64_t lastManualDts = INT64_MIN;

    using Base::Base;

    void SetDtsManualWithOffset(int64_t offset);
    // Renumbers the pictures of the first GOP kept, for a writer that times MPEG-2 pictures by their
    // temporal references.
    void RenumberFirstMpeg2Gop();
    // For a writer that stores the PTS of only some packets (MPEG-PS), whose readers take a B-frame's PTS
    // from its DTS and a reference frame's from the next one's DTS: the DTS stay the input's, and the
    // leading frames dropped after the key packet leave a gap instead of moving the following DTS earlier.
    void KeepInputDts();
    // Shows the pictures later by delay (in the input's time base) than their PTS place them after the start.
    void ShowPicturesLate(int64_t delay);

protected:
    bool preparePacket(AVPacket* packet) override;

private:
    // The packet of the main stream, shown before the beginning, belongs to the first GOP kept.
    bool beforeFirstShownFrame(const AVPacket& packet) const;

    std::unique_ptr<Mpeg2FirstGop> firstGop;
    bool keepInputDts = false;
};

} // namespace StreamProcessor
