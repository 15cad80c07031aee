#pragma once

#include <climits>
#include <memory>

struct AVCodecContext;
struct AVCodecParameters;
struct AVCodecParserContext;
struct AVPacket;

// Finds the leading pictures of an H.264 or HEVC stream by the picture order counts that FFmpeg's parsers
// read: pictures decoded after a GOP's key picture but shown before it, as in an open GOP.
class LeadingPictures {
public:
    explicit LeadingPictures(const AVCodecParameters& parameters);

    // Reads the stream's next packet, in file order from its beginning; true when its picture is shown
    // before the last key picture read.
    bool leadsKey(const AVPacket& packet);

private:
    struct ParserClose {
        void operator()(AVCodecParserContext* parser) const;
    };
    struct ContextFree {
        void operator()(AVCodecContext* context) const;
    };

    std::unique_ptr<AVCodecParserContext, ParserClose> m_parser;
    std::unique_ptr<AVCodecContext, ContextFree> m_context;
    int m_keyOrder = INT_MIN;
};
