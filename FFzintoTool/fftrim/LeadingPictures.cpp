/*
 * Runs each packet through an FFmpeg parser and compares its picture's order number with that of
 * the last key picture. The parser carries state from packet to packet, so none may be skipped.
 */
#include "fftrim/LeadingPictures.h"

#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
}

void LeadingPictures::ParserClose::operator()(AVCodecParserContext* parser) const {
    av_parser_close(parser);
}

void LeadingPictures::ContextFree::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}

LeadingPictures::LeadingPictures(const AVCodecParameters& parameters)
    : m_parser(av_parser_init(parameters.codec_id)), m_context(avcodec_alloc_context3(nullptr)) {
    // The parser reads the parameter sets of the stream's header from the context.
    if (!m_parser || !m_context || avcodec_parameters_to_context(m_context.get(), &parameters) < 0) {
        throw std::bad_alloc();
    }
    // Tells the parser that each packet is a whole picture, so it need not search for frame ends
    // across packets.
    m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
}

bool LeadingPictures::leadsKey(const AVPacket& packet) {
    uint8_t* frame = nullptr;
    int frameSize = 0;
    av_parser_parse2(m_parser.get(), m_context.get(), &frame, &frameSize, packet.data, packet.size,
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    const int order = m_parser->output_picture_number;
    if (packet.flags & AV_PKT_FLAG_KEY) {
        m_keyOrder = order;
        return false;
    }
    // Before the first key m_keyOrder is INT_MIN, so nothing leads. After a key of order 8, order
    // 6 leads and order 10 does not.
    return order < m_keyOrder;
}
