/*
 * Maps a request's keywords to the option constants by prefix, so "Trimming" counts as "trim". A
 * null, empty or unknown text is no error: it gives the constant 0 of its group.
 */
#include "fftrim/Options.h"

#include <cctype>

bool Options::beginsWith(const char* text, const char* prefix) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    for (; *prefix != '\0'; ++prefix, ++text) {
        // The casts are needed because tolower is undefined for negative char values. A text
        // shorter than the prefix, such as "tri" for "trim", fails here.
        if (*text == '\0' || std::tolower(static_cast<unsigned char>(*text)) !=
                                 std::tolower(static_cast<unsigned char>(*prefix))) {
            return false;
        }
    }
    return true;
}

int Options::GetAction(const char* text) {
    if (beginsWith(text, "trim")) {
        return ActionTrim;
    }
    return beginsWith(text, "info") ? ActionInfo : ActionNone;
}

int Options::GetTimeMode(const char* text) {
    if (beginsWith(text, "sample")) {
        return TimeModeSample;
    }
    return beginsWith(text, "frame") ? TimeModeFrame : TimeModeNone;
}

int Options::GetUnsupportedStreamMode(const char* text) {
    return beginsWith(text, "fail") ? UnsupportedStreamFail : UnsupportedStreamDrop;
}
