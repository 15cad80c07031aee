/*
 * Formats dates, padded numbers, sizes and timecodes, and wraps two system services: thread
 * priority and opening a link. The functions keep no state between calls; each text is built in a
 * local buffer or string and returned. An input a formatter rejects, such as an unknown date mode
 * or an unusable frame rate, gives an empty text, while the priority call reports through
 * QvResult.
 */
#include "Utils/qvUtils.h"

#include "Platform/qvDesktopOpener.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <string>

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr size_t kDateBufferSize = 64;
constexpr int kMaxPaddingWidth = 100;
// Beyond this a rate cannot be rounded to an integer reliably.
constexpr double kMaxFrameRate = 1e9;

// strftime returns 0 when the result does not fit the 64 bytes, so an oversized text comes back
// empty instead of cut.
qvUtf8String strftimeText(const std::tm& localTime, const char* format) {
    std::array<char, kDateBufferSize> buffer{};
    const size_t length = std::strftime(buffer.data(), buffer.size(), format, &localTime);
    return qvUtf8String(buffer.data(), length);
}

qvUtf8String monthDayTimeText(const std::tm& localTime) {
    // The month name comes from the fixed table, so it stays English whatever the locale. The
    // range test guards the array index; a month outside 0 to 11 leaves the name out.
    const char* month = localTime.tm_mon >= 0 && localTime.tm_mon < 12 ? kMonths[localTime.tm_mon] : "";
    std::array<char, kDateBufferSize> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s %02d - %02dh %02dm %02ds", month, localTime.tm_mday,
                  localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    return qvUtf8String(buffer.data());
}

std::string failedLowPriority(int error) {
    return "Failed to set Lowest Priority mode on thread - Error " + std::string(std::strerror(error));
}

// Counts the frame numbers that drop-frame timecode skips at the start of every minute not
// divisible by ten.
uint64_t withDroppedFrameNumbers(uint64_t frame, uint64_t rate, uint64_t dropPerMinute) {
    // At rate 30 with 2 dropped numbers, a shortened minute has 1800 - 2 = 1798 frames, and ten
    // minutes have 18000 - 18 = 17982, since the first minute of each ten drops nothing.
    const uint64_t framesPerMinute = rate * 60 - dropPerMinute;
    const uint64_t framesPerTenMinutes = rate * 600 - dropPerMinute * 9;
    const uint64_t tens = frame / framesPerTenMinutes;
    const uint64_t rest = frame % framesPerTenMinutes;
    uint64_t skipped = dropPerMinute * 9 * tens;
    // Taking dropPerMinute off first lets the undropped opening minute run its full length: frame
    // 1799 gives 1797 / 1798 = 0 skips, frame 1800 gives 1 and becomes 1802. The test also keeps
    // the unsigned subtraction from wrapping.
    if (rest > dropPerMinute) {
        skipped += dropPerMinute * ((rest - dropPerMinute) / framesPerMinute);
    }
    return frame + skipped;
}

const char* frameFieldFormat(uint64_t rate) {
    if (rate >= 1000) {
        return "%04" PRIu64;
    }
    return rate >= 100 ? "%03" PRIu64 : "%02" PRIu64;
}

} // namespace

qvUtf8String qvUtils::getCurrentDateTimeStr(uint8_t mode) {
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    // localtime_r fills the caller's own struct, so threads asking for the time together do not
    // share a static result.
    if (localtime_r(&now, &localTime) == nullptr) {
        return qvUtf8String();
    }
    return formatDateTime(localTime, mode);
}

qvUtf8String qvUtils::formatDateTime(const std::tm& localTime, uint8_t mode) {
    switch (mode) {
    case 0:
        return strftimeText(localTime, "%Y-%m-%d %H:%M:%S");
    case 1:
        return strftimeText(localTime, "%Y-%m-%d_%H-%M-%S");
    case 2:
        return monthDayTimeText(localTime);
    default:
        return qvUtf8String();
    }
}

qvUtf8String qvUtils::getHRESULTerrorMessage(const int& code) {
    return qvUtf8String(std::to_string(code));
}

qvUtf8String qvUtils::intToStringPadding(int value, int width) {
    if (width >= kMaxPaddingWidth) {
        return qvUtf8String();
    }
    std::array<char, 128> buffer{};
    // A minus sign counts towards the width, so -5 at width 4 gives "-005", and a value longer
    // than the width is not cut. The limit above keeps padded texts within the 128 bytes.
    std::snprintf(buffer.data(), buffer.size(), "%0*d", width, value);
    return qvUtf8String(buffer.data());
}

QvResult qvUtils::setThreadLowPriority(std::thread& thread) {
    // A thread that was never started, or was joined or detached, has no handle to query, so it is
    // reported as ESRCH before native_handle is used.
    if (!thread.joinable()) {
        return QvResult::error(failedLowPriority(ESRCH));
    }
    int policy = 0;
    sched_param param{};
    // The pthread calls return their error code and do not set errno, which is why the return
    // value goes into the message.
    const int readError = pthread_getschedparam(thread.native_handle(), &policy, &param);
    if (readError != 0) {
        return QvResult::error(failedLowPriority(readError));
    }
    const int minimum = sched_get_priority_min(policy);
    if (param.sched_priority == minimum) {
        return QvResult::warning("Thread Policy : " + std::to_string(policy) +
                                 " is already at min value : " + std::to_string(minimum));
    }
    const int oldPriority = param.sched_priority;
    param.sched_priority = minimum;
    const int setError = pthread_setschedparam(thread.native_handle(), policy, &param);
    if (setError != 0) {
        return QvResult::error(failedLowPriority(setError));
    }
    // Reading the priority back makes the message show the value in force, not the one requested.
    pthread_getschedparam(thread.native_handle(), &policy, &param);
    return QvResult::warning("Thread with Policy " + std::to_string(policy) + " changed priority from " +
                             std::to_string(oldPriority) + " to " + std::to_string(param.sched_priority));
}

void qvUtils::openURLInDefaultBrowser(const qvUtf8String& url) {
    qvDesktopOpener::open(url.Str());
}

qvUtf8String qvUtils::getFileSizePretty(int64_t size, int decimals, int mode) {
    const double kilo = (mode == 0 || mode == 2) ? 1000.0 : 1024.0;
    const std::array<const char*, 4> names = {" KB", " MB", " GB", " TB"};
    const double value = static_cast<double>(size);
    double unit = kilo * kilo * kilo * kilo;
    for (int power = 4; power >= 1; --power, unit /= kilo) {
        // The comparison is strict, so a size equal to a unit falls to the next smaller one: in
        // mode 1, 1024 gives "1024 B" and 1536 is 1.5 KB. Negative sizes pass no comparison and
        // end as plain bytes.
        if (value > unit) {
            return qvUtf8String(qvUtf8String::DoubleToString(value / unit, decimals) + names[power - 1]);
        }
    }
    return qvUtf8String(std::to_string(size) + " B");
}

qvUtf8String qvUtils::frameNumberToTimecode(uint64_t frame, double fps, bool dropFrame) {
    // Written as a negation so that NaN is rejected too. llround takes 0.5 up to 1, so rate is at
    // least 1 and the divisions below cannot be by zero.
    if (!(fps >= 0.5 && fps < kMaxFrameRate)) {
        return qvUtf8String();
    }
    const uint64_t rate = static_cast<uint64_t>(std::llround(fps));
    // The test uses the rounded rate, so 29.97 and 59.94 qualify. Frame 1800 at 29.97 becomes 1802
    // and reads "00:01:00;02"; at 23.976 the flag is ignored and colons are used.
    const bool dropping = dropFrame && (rate == 30 || rate == 60);
    if (dropping) {
        frame = withDroppedFrameNumbers(frame, rate, rate == 30 ? 2 : 4);
    }
    const uint64_t totalSeconds = frame / rate;
    std::array<char, 96> buffer{};
    int length =
        std::snprintf(buffer.data(), buffer.size(), "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 "%s",
                      totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60, dropping ? ";" : ":");
    std::snprintf(buffer.data() + length, buffer.size() - length, frameFieldFormat(rate), frame % rate);
    return qvUtf8String(buffer.data());
}
