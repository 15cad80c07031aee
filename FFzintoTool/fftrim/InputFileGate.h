#pragma once

#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

// Decides every file a demuxer opens for one input: only the input's own URL, from the context the
// caller opened. A playlist (HLS, ffconcat) would otherwise read, and let a trim replace, the media it
// names, or wait forever on a FIFO among them.
class InputFileGate {
public:
    InputFileGate() = default;
    InputFileGate(const InputFileGate&) = delete;
    InputFileGate& operator=(const InputFileGate&) = delete;

    // Guards context, allocated and not yet opened, for the local input at url; context->opaque is the
    // gate's. Demuxers that open their entries in nested contexts of their own (ffconcat) give those the
    // context's protocol whitelist but not the gate: the whitelist lets no protocol through, and the gate
    // opens the input file itself.
    bool install(AVFormatContext* context, const std::string& url);
    // The file at url is a list that FFmpeg's ffconcat demuxer reads: its entries are opened where the
    // gate cannot see them, so only a failed open says that they were refused.
    static bool isEntryList(const std::string& url);
    // A demuxer asked for another file, and the first one it named.
    bool refusedAny() const { return m_refusedAny; }
    const std::string& firstRefused() const { return m_firstRefused; }

private:
    static int open(AVFormatContext* context, AVIOContext** pb, const char* url, int flags,
                    AVDictionary** options);

    AVFormatContext* m_context = nullptr;
    std::string m_url;
    bool m_refusedAny = false;
    std::string m_firstRefused;
};
