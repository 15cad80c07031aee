/*
 * Shifts a timecode text by a time: the text is parsed into fields, turned into a running frame
 * number, moved by the shift in frames and split into fields again. Drop-frame counting skips
 * numbers, not pictures, so both directions must use the same minute and ten-minute lengths.
 */
#include "fftrim/Timecode.h"

#include "fftrim/TimeConversion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

namespace Timecode {

namespace {

constexpr size_t kDropSeparatorPosition = 8;
constexpr int64_t kMaxFrames = 9999;

struct Fields {
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t frames = 0;
};

// The four numbers, each read from one character after the end of the previous one.
Fields parse(const std::string& text) {
    Fields fields;
    int64_t* const targets[] = {&fields.hours, &fields.minutes, &fields.seconds, &fields.frames};
    const char* cursor = text.c_str();
    for (int64_t* target : targets) {
        char* end = nullptr;
        *target = std::strtoll(cursor, &end, 10);
        // Steps over one separator, whatever it is, but never past the terminator, so missing
        // fields read as 0: "01:02" gives hour 1, minute 2, second 0, frame 0.
        cursor = *end != '\0' ? end + 1 : end;
    }
    return fields;
}

// The frame number of the fields.
int64_t frameNumber(const Fields& fields, int64_t fps, bool dropFrame) {
    int64_t minuteFrames = 0;
    if (dropFrame) {
        const int64_t dropped = fps == 60 ? 4 : 2;
        const int64_t perMinute = 60 * fps - dropped;
        // Nine minutes in ten skip numbers, the tenth skips none, hence the added dropped. At 30
        // fps a minute has 1798 frames and ten have 17982; 00:01:00;02 becomes 2 + 1798 = 1800.
        minuteFrames = (fields.hours * 6 + fields.minutes / 10) * (10 * perMinute + dropped) +
                       (fields.minutes % 10) * perMinute;
    } else {
        minuteFrames = fields.minutes * 60 * fps + fields.hours * 3600 * fps;
    }
    return fields.frames + fields.seconds * fps + minuteFrames;
}

// Inverse of frameNumber; fps and dropped must match the counting used there.
Fields fieldsOf(int64_t number, int64_t fps, int64_t dropped) {
    const int64_t perMinute = 60 * fps - dropped;
    const int64_t perTenMinutes = 10 * perMinute + dropped;
    Fields fields;
    fields.hours = number / (6 * perTenMinutes);
    int64_t rest = number % (6 * perTenMinutes);
    fields.minutes = 10 * (rest / perTenMinutes);
    rest %= perTenMinutes;
    // The first minute of each ten keeps all its numbers, so it is longer than the nine after it.
    if (rest < 60 * fps) {
        fields.seconds = rest / fps;
        fields.frames = rest % fps;
    } else {
        rest -= 60 * fps;
        fields.minutes += 1 + rest / perMinute;
        rest %= perMinute;
        fields.seconds = rest / fps;
        fields.frames = rest % fps;
        if (dropped != 0) {
            // Puts back the numbers skipped at the minute's start. At 30 fps, frame 1800 leaves
            // rest 0 and gives 00:01:00;02; frame 1828 leaves 28, and 28 + 2 carries to
            // 00:01:01;00.
            fields.frames += dropped;
            if (fields.frames >= fps) {
                fields.frames -= fps;
                ++fields.seconds;
            }
            if (fields.seconds >= 60) {
                fields.seconds = 0;
                ++fields.minutes;
            }
            if (fields.minutes >= 60) {
                fields.minutes = 0;
                ++fields.hours;
            }
        }
    }
    // The clock wraps at midnight.
    fields.hours %= 24;
    return fields;
}

} // namespace

std::string recalculateTimecode(const std::string& text, double seconds, AVRational rate) {
    if (rate.num == 0 || rate.den == 0) {
        return text;
    }
    // The digits count at the whole nominal rate, 30 for 30000/1001. A rate below one half rounds
    // to 0, which fieldsOf would divide by.
    const int64_t fps = roundToInt64(static_cast<double>(rate.num) / rate.den);
    if (fps <= 0) {
        return text;
    }
    const bool dropFrame = text.size() > kDropSeparatorPosition && text[kDropSeparatorPosition] == ';';
    // The shift uses the exact rate: 60 seconds at 30000/1001 are 1798 frames, so 00:00:00;00
    // becomes 00:00:59;28.
    const int64_t shift = roundToInt64(seconds * rate.num / rate.den);
    const int64_t number = shift + frameNumber(parse(text), fps, dropFrame);
    const int64_t dropped = !dropFrame ? 0 : fps == 30 ? 2 : fps == 60 ? 4 : 0;
    const Fields fields = fieldsOf(number, fps, dropped);
    if (fields.frames > kMaxFrames) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid timecode structure! frames number: %i\n",
               static_cast<int>(fields.frames));
        return text;
    }
    const char* format = fields.frames < 100    ? "%02i:%02i:%02i%c%02i"
                         : fields.frames < 1000 ? "%02i:%02i:%02i%c%03i"
                                                : "%02i:%02i:%02i%c%04i";
    char buffer[32];
    snprintf(buffer, sizeof buffer, format, static_cast<int>(fields.hours), static_cast<int>(fields.minutes),
             static_cast<int>(fields.seconds), dropped != 0 ? ';' : ':', static_cast<int>(fields.frames));
    return buffer;
}

std::string zeroTimecode(AVRational rate) {
    const bool dropFrame = rate.den == 1001 && (rate.num == 60000 || rate.num == 30000);
    return dropFrame ? "00:00:00;00" : "00:00:00:00";
}

} // namespace Timecode
