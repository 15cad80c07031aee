#include "PrProjXML/File/processPrProjXMLFile.h"

#include "Utils/QvLogSite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lines nested deeper than one tab are skipped unless the line before was claimed: the inner lines of
// an element nobody watches cost no processor call.
bool isOffered(const std::string& line, bool previousClaimed) {
    if (previousClaimed || line.size() <= 1)
        return true;
    return line[0] == '\t' && line[1] != '\t';
}

// Finds the first processor, in list order, whose begin marker a line holds, from the line's few '<'
// bytes instead of one search of the whole line per processor. A marker that does not start with '<'
// is searched as is.
class BeginLineFinder {
public:
    static constexpr size_t kNone = SIZE_MAX;

    explicit BeginLineFinder(const std::vector<XML_TAG_PROCESSED>& processors) : m_processors(processors) {
        for (size_t i = 0; i < processors.size(); ++i) {
            const std::string& tag = processors[i].beginTag.Str();
            if (tag.size() >= 2 && tag[0] == '<')
                m_bySecondByte[static_cast<unsigned char>(tag[1])].push_back(i);
            else
                m_unindexed.push_back(i);
        }
    }

    // The lowest index of a processor that sees `line` as a begin line of its element, or kNone.
    size_t first(const std::string& line) const {
        // A self-closing element is a reference, never the start of an element.
        if (line.find("/>") != std::string::npos)
            return kNone;
        size_t found = kNone;
        for (const size_t i : m_unindexed) {
            if (i < found && line.find(m_processors[i].beginTag.Str()) != std::string::npos)
                found = i;
        }
        for (size_t at = line.find('<'); at != std::string::npos && at + 1 < line.size();
             at = line.find('<', at + 1))
            found = std::min(found, firstTagAt(line, at));
        return found;
    }

private:
    size_t firstTagAt(const std::string& line, size_t at) const {
        for (const size_t i : m_bySecondByte[static_cast<unsigned char>(line[at + 1])]) {
            const std::string& tag = m_processors[i].beginTag.Str();
            if (line.compare(at, tag.size(), tag) == 0)
                return i;
        }
        return kNone;
    }

    const std::vector<XML_TAG_PROCESSED>& m_processors;
    std::array<std::vector<size_t>, 256> m_bySecondByte;
    std::vector<size_t> m_unindexed;
};

// First claim wins in list order: a processor claims a begin line of its element and every line while
// it is inside one. Only the processors inside an element are kept, in list order, so a line costs
// nothing per processor.
class LineOffer {
public:
    explicit LineOffer(std::vector<XML_TAG_PROCESSED>& processors) : m_processors(processors) {
        for (size_t i = 0; i < processors.size(); ++i) {
            if (processors[i].inside)
                m_inside.push_back(i);
        }
    }

    bool offer(size_t firstBegin, qvUtf8String& line, bool& removeLine) {
        const size_t claimer = m_inside.empty() ? firstBegin : std::min(firstBegin, m_inside.front());
        if (claimer == BeginLineFinder::kNone)
            return false;
        XML_TAG_PROCESSED& processor = m_processors[claimer];
        const bool claimed = processor.update(line, removeLine, claimer == firstBegin);
        noteInside(claimer, processor.inside);
        return claimed;
    }

private:
    void noteInside(size_t index, bool inside) {
        const auto at = std::lower_bound(m_inside.begin(), m_inside.end(), index);
        const bool listed = at != m_inside.end() && *at == index;
        if (inside && !listed)
            m_inside.insert(at, index);
        else if (!inside && listed)
            m_inside.erase(at);
    }

    std::vector<XML_TAG_PROCESSED>& m_processors;
    std::vector<size_t> m_inside;
};

constexpr QvLogSite kLog(__FILE__, "processPrProjXMLFile");

} // namespace

QvResult processPrProjXMLFile(std::istream& input, std::ostream* output,
                              std::vector<XML_TAG_PROCESSED>& processors,
                              const std::function<void(uint64_t)>& bytesRead) {
    const BeginLineFinder finder(processors);
    LineOffer offer(processors);
    bool previousClaimed = false;
    uint64_t position = 0;
    std::string bytes;
    while (std::getline(input, bytes)) {
        position += bytes.size() + (input.eof() ? 0 : 1);
        qvUtf8String line(std::move(bytes));
        bool removeLine = false;
        previousClaimed = isOffered(line.Str(), previousClaimed);
        if (previousClaimed) {
            previousClaimed = offer.offer(finder.first(line.Str()), line, removeLine);
        }
        if (output && !removeLine) {
            output->write(line.c_str(), static_cast<std::streamsize>(line.Size())).put('\n');
            if (!*output)
                return kLog.error("Impossible to write Output XML Stream");
        }
        bytesRead(position);
        bytes = std::move(line.Str());
    }
    if (input.bad())
        return kLog.error("Impossible to read Input XML Stream");
    if (output && !output->flush())
        return kLog.error("Impossible to write Output XML Stream");
    return QvResult::success();
}
