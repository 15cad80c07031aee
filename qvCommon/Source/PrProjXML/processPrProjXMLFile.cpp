/*
 * Reads the project XML line by line, offers lines to the tag processors and, when the output
 * stream is open, writes back the lines that no processor asked to remove. Whether a line was
 * claimed decides if a deeper next line is offered at all.
 */
#include "PrProjXML/processPrProjXMLFile.h"

#include "Utils/qvLogging.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

// Lines nested deeper than one tab are skipped unless the line before was claimed: the inner lines of
// an element nobody watches cost no processor call.
bool isOffered(const std::string& line, bool previousClaimed) {
    if (previousClaimed || line.size() <= 1)
        return true;
    // Exactly one leading tab passes; an unindented line is held back like one with two tabs.
    return line[0] == '\t' && line[1] != '\t';
}

// The first processor that claims the line ends the search, so the order of the vector matters.
bool offerLine(std::vector<XML_TAG_PROCESSED>& processors, qvUtf8String& line, bool& removeLine) {
    for (XML_TAG_PROCESSED& processor : processors) {
        if (processor.update(line, removeLine))
            return true;
    }
    return false;
}

QvResult failure(const char* message) {
    if (g_logger.isLoggingActivated(QV_LOG_ERR))
        g_logger.log(message, QV_LOG_ERR, __FILE__, "processPrProjXMLFile");
    return QvResult::error(message);
}

} // namespace

QvResult processPrProjXMLFile(std::ifstream& input, float totalSize, std::ofstream& output,
                              std::vector<XML_TAG_PROCESSED>& processors,
                              const std::function<void(float)>& progress) {
    if (!input.is_open())
        return failure("Impossible to open Input XML Stream");
    const bool rewriting = output.is_open();
    // A fail bit left by an earlier read would make seekg fail.
    input.clear();
    input.seekg(0);

    bool previousClaimed = false;
    uint64_t position = 0;
    std::string bytes;
    while (std::getline(input, bytes)) {
        // Adds the newline that getline dropped: "ab\ncd" counts 3, then 5.
        position += bytes.size() + (input.eof() ? 0 : 1);
        qvUtf8String line(std::move(bytes));
        bool removeLine = false;
        previousClaimed = isOffered(line.Str(), previousClaimed) && offerLine(processors, line, removeLine);
        if (rewriting && !removeLine) {
            output.write(line.c_str(), static_cast<std::streamsize>(line.Size())).put('\n');
            if (!output)
                return failure("Impossible to write Output XML Stream");
        }
        progress(totalSize > 0.0f ? static_cast<float>(position) / totalSize : 0.0f);
        // Hands the buffer back for the next getline; `line` must not be used after this.
        bytes = std::move(line.Str());
    }
    if (input.bad())
        return failure("Impossible to read Input XML Stream");
    // Buffered writes may fail only here.
    if (rewriting && !output.flush())
        return failure("Impossible to write Output XML Stream");
    return QvResult::success();
}
