/*
 * Sets each stream but the chosen one to be discarded, and restores the saved settings on
 * destruction. The input must outlive the object, which keeps only a pointer to it.
 */
#include "fftrim/SingleStreamReading.h"

extern "C" {
#include <libavformat/avformat.h>
}

SingleStreamReading::SingleStreamReading(AVFormatContext* input, int index) : m_input(input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        m_discard.push_back(input->streams[i]->discard);
        if (static_cast<int>(i) != index) {
            input->streams[i]->discard = AVDISCARD_ALL;
        }
    }
}

SingleStreamReading::~SingleStreamReading() {
    // A stream added in the meantime has no saved setting and is left alone.
    for (unsigned i = 0; i < m_input->nb_streams && i < m_discard.size(); ++i) {
        m_input->streams[i]->discard = static_cast<AVDiscard>(m_discard[i]);
    }
}
