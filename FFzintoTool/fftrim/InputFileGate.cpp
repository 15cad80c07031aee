#include "fftrim/InputFileGate.h"

#include <cerrno>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

// A protocol whitelist that names no protocol.
constexpr const char* kNoProtocol = "none";
// The demuxer that opens its entries in contexts of its own.
constexpr const char* kEntryListFormat = "concat";

} // namespace

bool InputFileGate::install(AVFormatContext* context, const std::string& url) {
    m_context = context;
    m_url = url;
    m_refusedAny = false;
    m_firstRefused.clear();
    context->opaque = this;
    context->io_open = &InputFileGate::open;
    return av_opt_set(context, "protocol_whitelist", kNoProtocol, 0) >= 0;
}

// Nested contexts (a playlist's entries) share the opaque field but are never the caller's context.
int InputFileGate::open(AVFormatContext* context, AVIOContext** pb, const char* url, int flags,
                        AVDictionary** options) {
    auto* gate = static_cast<InputFileGate*>(context->opaque);
    if (context == gate->m_context && url != nullptr && gate->m_url == url) {
        // The context's own whitelist lets no protocol through.
        av_dict_set(options, "protocol_whitelist", "file", 0);
        return avio_open2(pb, url, flags, &context->interrupt_callback, options);
    }
    if (!gate->m_refusedAny) {
        gate->m_refusedAny = true;
        gate->m_firstRefused = url != nullptr ? url : "";
    }
    return AVERROR(EPERM);
}

bool InputFileGate::isEntryList(const std::string& url) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return false;
    }
    const AVInputFormat* format = nullptr;
    const bool probed = av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0) >= 0;
    avio_closep(&io);
    return probed && format != nullptr && std::string(format->name) == kEntryListFormat;
}
