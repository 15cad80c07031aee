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

int64_t HeldPictures::spacing() const {
    // Pictures held may lie two apart where every other one is missing: their durations tell the step too.
    std::vector<int64_t> shown;
    int64_t smallest = INT64_MAX;
    for (const Picture& picture : m_gop) {
        shown.push_back(picture.pts);
        if (picture.duration > 0) {
            smallest = std::min(smallest, picture.duration);
        }
    }
    std::sort(shown.begin(), shown.end());
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] > shown[i - 1]) {
            smallest = std::min(smallest, shown[i] - shown[i - 1]);
        }
    }
    return smallest == INT64_MAX ? 1 : smallest;
}

bool HeldPictures::shownWhole(size_t count, int64_t step) const {
    // Every picture decoded after them is shown after them: those read, and those never read, which are shown
    // after the last one read is decoded.
    std::vector<int64_t> shown;
    for (size_t i = 0; i < count; ++i) {
        shown.push_back(m_gop[i].pts);
    }
    std::sort(shown.begin(), shown.end());
    for (size_t i = count; i < m_gop.size(); ++i) {
        if (m_gop[i].pts < shown.back()) {
            return false;
        }
    }
    const int64_t unreadFrom = m_gop.back().dts + 1;
    int64_t previous = m_lastShownBefore;
    for (const int64_t pts : shown) {
        if (pts >= unreadFrom && previous != INT64_MIN && pts - previous > step + step / 2) {
            return false;
        }
        previous = pts;
    }
    return true;
}

int64_t HeldPictures::end() const {
    // A B-frame may build on any picture decoded before it: what is written is a run of whole pictures in
    // decoding order.
    size_t count = 0;
    while (count < m_gop.size() && m_gop[count].whole) {
        ++count;
    }
    const int64_t step = spacing();
    while (count > 0 && !shownWhole(count, step)) {
        --count;
    }
    int64_t end = m_endBefore;
    for (size_t i = 0; i < count; ++i) {
        end = std::max(end, m_gop[i].pts + (m_gop[i].duration > 0 ? m_gop[i].duration : step));
    }
    return end;
}
