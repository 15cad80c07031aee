#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <ctime>
#include <thread>

// Small static helpers: date and time texts, SDK result codes, sizes and timecodes.
class qvUtils {
public:
    // The current local time: mode 0 "2024-03-05 14:07:09", 1 "2024-03-05_14-07-09",
    // 2 "Mar 05 - 14h 07m 09s"; any other mode gives an empty text.
    static qvUtf8String getCurrentDateTimeStr(uint8_t mode);
    // The same forms for a given local time.
    static qvUtf8String formatDateTime(const std::tm& localTime, uint8_t mode);
    // The code in signed decimal; there is no message lookup.
    static qvUtf8String getHRESULTerrorMessage(const int& code);
    // The value zero-padded to width digits; empty for a width of 100 or more.
    static qvUtf8String intToStringPadding(int value, int width);
    // Moves the thread to the lowest priority of its scheduling policy; a warning tells what was done.
    static QvResult setThreadLowPriority(std::thread& thread);
    // Hands the address to the desktop's default handler; not waited for.
    static void openURLInDefaultBrowser(const qvUtf8String& url);
    // "1.50 KB" and the like; mode 0 or 2 counts in powers of 1000, any other in powers of 1024.
    static qvUtf8String getFileSizePretty(int64_t size, int decimals, int mode);
    // HH:MM:SS:FF, or HH:MM:SS;FF in drop-frame at 30 or 60 frames per second; empty for a rate that
    // rounds to no frame per second.
    static qvUtf8String frameNumberToTimecode(uint64_t frame, double fps, bool dropFrame);
};
