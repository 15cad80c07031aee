#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The progress of one pass over an XML file that may still be being written: after each line, the share
// of the file read so far, float bytes read / float size of the whole file (0 for an empty file). That
// size is known only once the writing has ended, so the values are held back until then, and dropped
// when the writing failed.
class prprojXMLPassProgress {
public:
    prprojXMLPassProgress(const prprojXMLGrowingFile& xml, std::function<void(float)> sink);

    // The pass has read `position` bytes.
    void operator()(uint64_t position);
    // Runs `pass`, then waits for the end of the writing. A failed writing's error (or exception) is the
    // result, whatever the pass did; otherwise the held values reach the sink and the pass's result is
    // returned, or its exception rethrown.
    QvResult run(const std::function<QvResult()>& pass);

private:
    void hold(uint64_t position);
    void release();
    float share(uint64_t position) const;

    const prprojXMLGrowingFile& m_xml;
    std::function<void(float)> m_sink;
    std::optional<float> m_total;
    // The held positions as the steps between them, seven bits a byte: a pass may read millions of lines
    // before the size is known.
    std::vector<uint8_t> m_held;
    uint64_t m_lastHeld = 0;
};
