#include "PrProjXML/File/processPrProjXMLFile.h"

#include "Utils/QvLogSite.h"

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

// Finds the processors whose begin marker a line holds from the line's few '<' bytes, instead of one
// search of the whole line per processor. A marker that does not start with '<' is searched as is.
class BeginLineFinder {
public:
    explicit BeginLineFinder(const std::vector<XML_TAG_PROCESSED>& processors) : m_processors(processors) {
        for (size_t i = 0; i < processors.size(); ++i) {
            const std::string& tag = processors[i].beginTag.Str();
            if (tag.size() >= 2 && tag[0] == '<')
                m_bySecondByte[static_cast<unsigned char>(tag[1])].push_back(i);
            else
                m_unindexed.push_back(i);
        }
    }

    // Sets beginLines[i] exactly when processor i sees `line` as a begin line of its element.
    void find(const std::string& line, std::vector<char>& beginLines) const {
        beginLines.assign(m_processors.size(), 0);
        // A self-closing element is a reference, never the start of an element.
        if (line.find("/>") != std::string::npos)
            return;
        for (const size_t i : m_unindexed)
            beginLines[i] = line.find(m_processors[i].beginTag.Str()) != std::string::npos;
        for (size_t at = line.find('<'); at != std::string::npos && at + 1 < line.size();
             at = line.find('<', at + 1))
            markTagsAt(line, at, beginLines);
    }

private:
    void markTagsAt(const std::string& line, size_t at, std::vector<char>& beginLines) const {
        for (const size_t i : m_bySecondByte[static_cast<unsigned char>(line[at + 1])]) {
            const std::string& tag = m_processors[i].beginTag.Str();
            if (line.compare(at, tag.size(), tag) == 0)
                beginLines[i] = 1;
        }
    }

    const std::vector<XML_TAG_PROCESSED>& m_processors;
    std::array<std::vector<size_t>, 256> m_bySecondByte;
    std::vector<size_t> m_unindexed;
};

// First claim wins in list order: a begin line of a processor, or any line while it is inside.
bool offerLine(std::vector<XML_TAG_PROCESSED>& processors, const std::vector<char>& beginLines,
               qvUtf8String& line, bool& removeLine) {
    for (size_t i = 0; i < processors.size(); ++i) {
        if ((beginLines[i] || processors[i].inside) && processors[i].update(line, removeLine, beginLines[i]))
            return true;
    }
    return false;
}

constexpr QvLogSite kLog(__FILE__, "processPrProjXMLFile");

} // namespace

QvResult processPrProjXMLFile(std::istream& input, std::ostream* output,
                              std::vector<XML_TAG_PROCESSED>& processors,
                              const std::function<void(uint64_t)>& bytesRead) {
    const BeginLineFinder finder(processors);
    std::vector<char> beginLines;
    bool previousClaimed = false;
    uint64_t position = 0;
    std::string bytes;
    while (std::getline(input, bytes)) {
        position += bytes.size() + (input.eof() ? 0 : 1);
        qvUtf8String line(std::move(bytes));
        bool removeLine = false;
        previousClaimed = isOffered(line.Str(), previousClaimed);
        if (previousClaimed) {
            finder.find(line.Str(), beginLines);
            previousClaimed = offerLine(processors, beginLines, line, removeLine);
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
