#include "fftrim/HeldPictures.h"

#include <algorithm>
#include <climits>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

void HeldPictures::add(const AVPacket& packet, bool whole) {
    if (packet.pts == AV_NOPTS_VALUE) {
        return;
    }
    const int64_t duration = std::max<int64_t>(packet.duration, 0);
    if (packet.flags & AV_PKT_FLAG_KEY) {
        for (const Picture& picture : m_gop) {
            m_endBefore = std::max(m_endBefore, picture.pts + picture.duration);
            m_lastShownBefore = std::max(m_lastShownBefore, picture.pts);
        }
        m_gop.clear();
        m_previousKeyPosition = m_keyPosition;
        m_keyPosition = packet.pos;
    }
    m_gop.push_back({packet.pts, packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts, duration, whole});
    m_readEnd = std::max(m_readEnd, packet.pts + duration);
}

void HeldPictures::lastDamaged() {
    if (!m_gop.empty()) {
        m_gop.back().whole = false;
    }
}

bool HeldPictures::anyMissing() const {
    return std::any_of(m_gop.begin(), m_gop.end(), [](const Picture& picture) { return !picture.whole; });
}

int64_t HeldPictures::decodeFrom() const {
    return m_previousKeyPosition >= 0 ? m_previousKeyPosition : m_keyPosition;
}

int64_t HeldPictures::lastPts() const {
    return m_gop.empty() ? AV_NOPTS_VALUE : m_gop.back().pts;
}

int64_t HeldPictures::spacing(const std::vector<const Picture*>& shown) const {
    int64_t smallest = INT64_MAX;
    int64_t previous = m_lastShownBefore;
    for (const Picture* picture : shown) {
        if (previous != INT64_MIN && picture->pts > previous) {
            smallest = std::min(smallest, picture->pts - previous);
        }
        previous = picture->pts;
    }
    if (smallest == INT64_MAX) {
        return shown.empty() ? 1 : std::max<int64_t>(shown.back()->duration, 1);
    }
    return smallest;
}

int64_t HeldPictures::end() const {
    if (m_gop.empty()) {
        return m_endBefore;
    }
    // A picture not held is missing, and so is each one decoded after the last read: shown after its DTS.
    int64_t missing = INT64_MAX;
    std::vector<const Picture*> shown;
    for (const Picture& picture : m_gop) {
        if (picture.whole) {
            shown.push_back(&picture);
        } else {
            missing = std::min(missing, picture.pts);
        }
    }
    const int64_t unreadFrom = m_gop.back().dts + 1;
    std::sort(shown.begin(), shown.end(), [](const Picture* a, const Picture* b) { return a->pts < b->pts; });
    const int64_t step = spacing(shown);
    int64_t end = m_endBefore;
    int64_t previous = m_lastShownBefore;
    for (const Picture* picture : shown) {
        const bool gap = previous != INT64_MIN && picture->pts - previous > step + step / 2;
        if (picture->pts > missing || (picture->pts >= unreadFrom && gap)) {
            break;
        }
        end = picture->pts + (picture->duration > 0 ? picture->duration : step);
        previous = picture->pts;
    }
    return end;
}
