#include "fftrim/InputFileGate.h"

#include <cerrno>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {

// A protocol whitelist that names no protocol.
constexpr const char* kNoProtocol = "none";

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
