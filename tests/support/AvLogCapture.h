/*
 * Redirects FFmpeg's process-wide log callback into a list for as long as an object lives, then
 * puts FFmpeg's default callback back. The static callback finds its object through s_current, so
 * captures must not overlap: a second one would take over the first one's messages.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace dmtest {

// Collects what FFmpeg's logger receives while it lives, one entry per call: level and formatted text.
class AvLogCapture {
public:
    std::vector<std::pair<int, std::string>> entries;

    AvLogCapture() {
        s_current = this;
        av_log_set_callback(&AvLogCapture::callback);
    }
    ~AvLogCapture() {
        av_log_set_callback(av_log_default_callback);
        s_current = nullptr;
    }
    AvLogCapture(const AvLogCapture&) = delete;
    AvLogCapture& operator=(const AvLogCapture&) = delete;

private:
    static void callback(void*, int level, const char* fmt, va_list args) {
        char text[4096];
        // Output is cut to the buffer, so an entry holds at most 4095 characters.
        vsnprintf(text, sizeof text, fmt, args);
        if (s_current != nullptr) {
            s_current->entries.emplace_back(level, text);
        }
    }

    static inline AvLogCapture* s_current = nullptr;
};

} // namespace dmtest
