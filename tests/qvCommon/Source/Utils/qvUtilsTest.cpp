/*
 * Checks the small helpers of qvUtils: date forms, number padding, readable sizes, timecodes,
 * thread priority and opening an address in the browser. Most take fixed inputs and compare exact
 * text; the current time can be matched by its shape alone, and the browser call is caught by a
 * substitute launcher.
 */
#include "Utils/qvUtils.h"

#include "Platform/qvDesktopOpener.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <thread>

namespace {

std::tm makeTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

} // namespace

TEST(QvUtilsDateTime, Forms) {
    const std::tm march = makeTime(2024, 3, 5, 14, 7, 9);
    const std::tm january = makeTime(2023, 1, 1, 9, 5, 3);
    EXPECT_EQ(qvUtils::formatDateTime(march, 0), "2024-03-05 14:07:09");
    EXPECT_EQ(qvUtils::formatDateTime(march, 1), "2024-03-05_14-07-09");
    EXPECT_EQ(qvUtils::formatDateTime(march, 2), "Mar 05 - 14h 07m 09s");
    EXPECT_EQ(qvUtils::formatDateTime(january, 2), "Jan 01 - 09h 05m 03s");
    // An unknown form number gives empty text, not a default form.
    EXPECT_EQ(qvUtils::formatDateTime(march, 3), "");
}

TEST(QvUtilsDateTime, CurrentTimeMatchesItsForm) {
    EXPECT_TRUE(std::regex_match(qvUtils::getCurrentDateTimeStr(0).Str(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_TRUE(std::regex_match(qvUtils::getCurrentDateTimeStr(2).Str(),
                                 std::regex(R"([A-Z][a-z]{2} \d\d - \d\dh \d\dm \d\ds)")));
    EXPECT_EQ(qvUtils::getCurrentDateTimeStr(3), "");
}

TEST(QvUtilsNumbers, ResultCodesAndPadding) {
    EXPECT_EQ(qvUtils::getHRESULTerrorMessage(-1), "-1");
    EXPECT_EQ(qvUtils::getHRESULTerrorMessage(0), "0");
    // The code is printed as a signed 32-bit number: 0x80004005 is 2147500037, and subtracting
    // 4294967296 gives -2147467259.
    EXPECT_EQ(qvUtils::getHRESULTerrorMessage(static_cast<int>(0x80004005u)), "-2147467259");

    EXPECT_EQ(qvUtils::intToStringPadding(5, 3), "005");
    // The width includes the sign, so -5 in width 4 has two zeros. It is a minimum, as 12345 in
    // width 2 shows.
    EXPECT_EQ(qvUtils::intToStringPadding(-5, 4), "-005");
    EXPECT_EQ(qvUtils::intToStringPadding(12345, 2), "12345");
    EXPECT_EQ(qvUtils::intToStringPadding(7, 99).Size(), 99u);
    // Width 99 is the largest accepted; 100 gives empty text.
    EXPECT_EQ(qvUtils::intToStringPadding(7, 100), "");
}

TEST(QvUtilsNumbers, FileSizePretty) {
    // Mode 1 divides by 1024, modes 0 and 2 by 1000. A unit is used once the size exceeds it, so
    // exactly 1000 or 1024 stays in bytes while 1001 becomes "1.00 KB".
    const struct {
        int64_t size;
        int decimals;
        int mode;
        const char* expected;
    } cases[] = {
        {999, 2, 0, "999 B"},
        {1000, 2, 0, "1000 B"},
        {1001, 2, 0, "1.00 KB"},
        {1536, 1, 1, "1.5 KB"},
        {1024, 1, 1, "1024 B"},
        {2500000, 2, 2, "2.50 MB"},
        {3000000001, 0, 0, "3 GB"},
        {5000000000000 + 1, 3, 0, "5.000 TB"},
        {1099511627777, 2, 1, "1.00 TB"},
        {-5, 2, 0, "-5 B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvUtils::getFileSizePretty(c.size, c.decimals, c.mode), c.expected) << c.size;
    }
}

TEST(QvUtilsNumbers, Timecodes) {
    // Drop-frame skips frame numbers, not frames: at 29.97 two numbers are left out at each minute
    // except the tenth ones, so frame 1800 reads 00:01:00;02 and frame 17982 (18000 - 18) reads
    // 00:10:00;00. At 59.94 four are skipped. At 25 the drop request has no effect and the last
    // separator stays a colon. Hours do not wrap at 24, 120 fps needs three frame digits, and 0.2
    // fps gives empty text.
    const struct {
        uint64_t frame;
        double fps;
        bool drop;
        const char* expected;
    } cases[] = {
        {0, 25, false, "00:00:00:00"},
        {90000, 25, false, "01:00:00:00"},
        {1799, 29.97, true, "00:00:59;29"},
        {1800, 29.97, true, "00:01:00;02"},
        {17982, 29.97, true, "00:10:00;00"},
        {1800, 29.97, false, "00:01:00:00"},
        {1500, 25, true, "00:01:00:00"},
        {3600, 59.94, true, "00:01:00;04"},
        {5, 120, false, "00:00:00:005"},
        {86400 * 24, 24, false, "24:00:00:00"},
        {1, 0.2, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvUtils::frameNumberToTimecode(c.frame, c.fps, c.drop), c.expected)
            << c.frame << "@" << c.fps;
    }
}

TEST(QvUtilsThreads, LowPriorityOnANormalThreadIsAlreadyMinimal) {
    // The worker stays alive until asked about, so its scheduling is read from a running thread.
    std::promise<void> asked;
    std::thread worker([done = asked.get_future()]() mutable { done.wait(); });
    const QvResult result = qvUtils::setThreadLowPriority(worker);
    // The worker must be released before the join, or both threads would wait for each other.
    asked.set_value();
    worker.join();
    EXPECT_FALSE(result.isError);
    EXPECT_TRUE(result.isWarning);
    EXPECT_EQ(result.messageText(), "Thread Policy : 0 is already at min value : 0");

    // A thread object that never started has nothing to adjust, which is an error and not a
    // warning.
    std::thread none;
    EXPECT_TRUE(qvUtils::setThreadLowPriority(none).isError);
}

TEST(QvUtilsBrowser, HandsTheWholeAddressToTheOpener) {
    std::vector<std::string> seen;
    const auto previous = qvDesktopOpener::setLauncher([&](const std::vector<std::string>& argv) {
        seen = argv;
        return true;
    });
    qvUtils::openURLInDefaultBrowser("https://example.com/a b?x=é");
    // The launcher refers to the local variable seen, so the previous one is restored before this
    // test ends.
    qvDesktopOpener::setLauncher(previous);
    // The address stays one argument, with its blank and accented letter unchanged.
    EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open", "https://example.com/a b?x=é"}));
}
