#include "PrProjXML/File/processPrProjXMLFile.h"

#include "PrProjXML/File/prprojXMLLineBatchQueue.h"
#include "Utils/QvLogSite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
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

// Which processor takes a line, and how.
struct Taken {
    size_t processor = BeginLineFinder::kNone;
    XML_TAG_PROCESSED::Claim claim = XML_TAG_PROCESSED::Claim::None;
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

    Taken offer(size_t firstBegin, const qvUtf8String& line) {
        const size_t claimer = m_inside.empty() ? firstBegin : std::min(firstBegin, m_inside.front());
        if (claimer == BeginLineFinder::kNone)
            return {};
        XML_TAG_PROCESSED& processor = m_processors[claimer];
        const Taken taken{claimer, processor.claim(line, claimer == firstBegin)};
        noteInside(claimer, processor.inside);
        return taken;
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

// The claiming half of the pass, line after line; it never runs a callback.
class LineClaimer {
public:
    explicit LineClaimer(std::vector<XML_TAG_PROCESSED>& processors)
        : m_finder(processors), m_offer(processors) {}

    Taken next(const qvUtf8String& line) {
        m_previousClaimed = isOffered(line.Str(), m_previousClaimed);
        if (!m_previousClaimed)
            return {};
        const Taken taken = m_offer.offer(m_finder.first(line.Str()), line);
        m_previousClaimed = taken.claim != XML_TAG_PROCESSED::Claim::None;
        return taken;
    }

private:
    const BeginLineFinder m_finder;
    LineOffer m_offer;
    bool m_previousClaimed = false;
};

bool hasCallback(XML_TAG_PROCESSED::Claim claim) {
    using Claim = XML_TAG_PROCESSED::Claim;
    return claim == Claim::Begin || claim == Claim::Inner || claim == Claim::End;
}

constexpr QvLogSite kLog(__FILE__, "processPrProjXMLFile");

// A rewrite runs both halves on one thread: each line is written as its callback left it. Handing the
// lines over to another thread would copy all of them once more, and the writing is the slower half.
QvResult rewritePass(std::istream& input, std::ostream& output, std::vector<XML_TAG_PROCESSED>& processors,
                     const std::function<void(uint64_t)>& bytesRead) {
    LineClaimer claimer(processors);
    uint64_t position = 0;
    std::string bytes;
    while (std::getline(input, bytes)) {
        position += bytes.size() + (input.eof() ? 0 : 1);
        qvUtf8String line(std::move(bytes));
        bool removeLine = false;
        const Taken taken = claimer.next(line);
        if (hasCallback(taken.claim)) {
            XML_TAG_PROCESSED& processor = processors[taken.processor];
            processor.deliver(taken.claim, line, processor.currentId, removeLine);
        }
        if (!removeLine) {
            output.write(line.c_str(), static_cast<std::streamsize>(line.Size())).put('\n');
            if (!output)
                return kLog.error("Impossible to write Output XML Stream");
        }
        bytesRead(position);
        bytes = std::move(line.Str());
    }
    if (input.bad())
        return kLog.error("Impossible to read Input XML Stream");
    if (!output.flush())
        return kLog.error("Impossible to write Output XML Stream");
    return QvResult::success();
}

// The reading side of a read pass: reads and claims the lines and hands them over in batches.
void readAndClaim(std::istream& input, std::vector<XML_TAG_PROCESSED>& processors,
                  prprojXMLLineBatchQueue& queue) {
    LineClaimer claimer(processors);
    prprojXMLLineBatchQueue::Batch batch = queue.empty();
    uint64_t position = 0;
    std::string bytes;
    while (batch && std::getline(input, bytes)) {
        position += bytes.size() + (input.eof() ? 0 : 1);
        qvUtf8String line(std::move(bytes));
        const Taken taken = claimer.next(line);
        if (taken.claim == XML_TAG_PROCESSED::Claim::Begin)
            batch->add(position, taken.processor, taken.claim, line.Str(),
                       processors[taken.processor].currentId.Str());
        else if (hasCallback(taken.claim))
            batch->add(position, taken.processor, taken.claim, line.Str(), {});
        else
            batch->add(position);
        bytes = std::move(line.Str());
        if (batch->full())
            batch = queue.push(std::move(batch)) ? queue.empty() : nullptr;
    }
    if (batch && !batch->lines.empty())
        queue.push(std::move(batch));
}

// The callback side of a read pass, on the caller's thread: the callbacks, then the progress, of every
// line in order. `m_ids` holds each processor's open element as the callbacks see it.
class LineDelivery {
public:
    LineDelivery(std::vector<XML_TAG_PROCESSED>& processors, const std::function<void(uint64_t)>& bytesRead)
        : m_processors(processors), m_bytesRead(bytesRead) {
        for (const XML_TAG_PROCESSED& processor : processors)
            m_ids.push_back(processor.currentId);
    }

    void deliver(const prprojXMLLineBatch& batch) {
        for (const prprojXMLLineBatch::Line& item : batch.lines) {
            if (hasCallback(item.claim))
                deliverClaimed(batch, item);
            m_bytesRead(item.position);
        }
    }

private:
    void deliverClaimed(const prprojXMLLineBatch& batch, const prprojXMLLineBatch::Line& item) {
        m_line.Str().assign(batch.lineText(item));
        if (item.claim == XML_TAG_PROCESSED::Claim::Begin)
            m_ids[item.processor].Str().assign(batch.idText(item));
        bool removeLine = false;
        m_processors[item.processor].deliver(item.claim, m_line, m_ids[item.processor], removeLine);
    }

    std::vector<XML_TAG_PROCESSED>& m_processors;
    const std::function<void(uint64_t)>& m_bytesRead;
    std::vector<qvUtf8String> m_ids;
    qvUtf8String m_line;
};

// A read pass reads and claims lines on a thread of its own while the caller runs the callbacks, a few
// batches behind: the callbacks and the progress come in the order of the lines, on the caller's thread.
QvResult readPass(std::istream& input, std::vector<XML_TAG_PROCESSED>& processors,
                  const std::function<void(uint64_t)>& bytesRead) {
    LineDelivery delivery(processors, bytesRead);
    prprojXMLLineBatchQueue queue;
    std::thread reading([&] {
        try {
            readAndClaim(input, processors, queue);
            queue.close(nullptr);
        } catch (...) {
            queue.close(std::current_exception());
        }
    });
    try {
        while (prprojXMLLineBatchQueue::Batch batch = queue.next()) {
            delivery.deliver(*batch);
            queue.recycle(std::move(batch));
        }
    } catch (...) {
        queue.stop();
        reading.join();
        throw;
    }
    reading.join();
    if (const std::exception_ptr error = queue.readingError())
        std::rethrow_exception(error);
    if (input.bad())
        return kLog.error("Impossible to read Input XML Stream");
    return QvResult::success();
}

} // namespace

QvResult processPrProjXMLFile(std::istream& input, std::ostream* output,
                              std::vector<XML_TAG_PROCESSED>& processors,
                              const std::function<void(uint64_t)>& bytesRead) {
    if (output)
        return rewritePass(input, *output, processors, bytesRead);
    return readPass(input, processors, bytesRead);
}
