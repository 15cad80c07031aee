#pragma once

// The engine's parameters and the keyword parsers of a request's texts.
struct Options {
    static constexpr int ActionNone = 0;
    static constexpr int ActionInfo = 1;
    static constexpr int ActionTrim = 2;

    static constexpr int TimeModeNone = 0;
    static constexpr int TimeModeSample = 1;
    static constexpr int TimeModeFrame = 2;

    static constexpr int UnsupportedStreamDrop = 0;
    static constexpr int UnsupportedStreamFail = 1;

    // Path of the request JSON file.
    const char* inputFile = nullptr;
    // Path of the response JSON file, used when the request file names none.
    const char* outputFile = nullptr;

    // Case-insensitive prefix tests; a null text gives 0.
    static int GetAction(const char* text);
    static int GetTimeMode(const char* text);
    static int GetUnsupportedStreamMode(const char* text);

    // True when every character of prefix begins text, letter case aside; false for a null or empty text.
    static bool beginsWith(const char* text, const char* prefix);
};
