#pragma once

#include <vector>

struct AVFormatContext;

// While it lives, the input returns the packets of one stream only: the demuxer skips the others
// without reading them. Each stream's earlier discard setting comes back afterwards.
class SingleStreamReading {
public:
    SingleStreamReading(AVFormatContext* input, int index);
    ~SingleStreamReading();
    SingleStreamReading(const SingleStreamReading&) = delete;
    SingleStreamReading& operator=(const SingleStreamReading&) = delete;

private:
    AVFormatContext* m_input;
    std::vector<int> m_discard;
};
