/*
 * Runs each text through all three keyword readers, so a row shows both which option a word
 * selects and that the other two ignore it. A text matches when it begins with the whole keyword
 * in any case. Anything else, an empty text and null included, gives ActionNone, TimeModeNone and
 * UnsupportedStreamDrop.
 */
#include "fftrim/Options.h"

#include <gtest/gtest.h>

namespace {

struct KeywordCase {
    const char* text;
    int action;
    int timeMode;
    int unsupportedMode;
};

} // namespace

// The text may be longer than the keyword but not shorter: "failure" selects UnsupportedStreamFail
// as "FAIL" does, while "fai" falls back to UnsupportedStreamDrop.
TEST(Options, KeywordsArePrefixesWhateverTheirCase) {
    const KeywordCase cases[] = {
        {"trim", Options::ActionTrim, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {"TRIMMING", Options::ActionTrim, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {"Information", Options::ActionInfo, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {"inf", Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {"Frames", Options::ActionNone, Options::TimeModeFrame, Options::UnsupportedStreamDrop},
        {"sample", Options::ActionNone, Options::TimeModeSample, Options::UnsupportedStreamDrop},
        {"video", Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {"FAIL", Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamFail},
        {"failure", Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamFail},
        {"fai", Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {"", Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamDrop},
        {nullptr, Options::ActionNone, Options::TimeModeNone, Options::UnsupportedStreamDrop},
    };
    for (const KeywordCase& c : cases) {
        const char* label = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(Options::GetAction(c.text), c.action) << label;
        EXPECT_EQ(Options::GetTimeMode(c.text), c.timeMode) << label;
        EXPECT_EQ(Options::GetUnsupportedStreamMode(c.text), c.unsupportedMode) << label;
    }
}
