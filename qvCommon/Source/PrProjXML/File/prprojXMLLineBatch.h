#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Consecutive lines of a read pass as the reading side claimed them, for the side that runs the
// callbacks: every line's end position, and the text of the lines a callback reads.
struct prprojXMLLineBatch {
    struct Line {
        uint64_t position = 0; // bytes of the input read up to the end of the line
        size_t processor = 0;
        XML_TAG_PROCESSED::Claim claim = XML_TAG_PROCESSED::Claim::None;
        size_t textAt = 0; // the line's bytes in `text`...
        size_t textSize = 0;
        size_t idSize = 0; // ...followed, for a Begin, by the element's id
    };

    static constexpr size_t kMaxLines = 4096;
    static constexpr size_t kMaxText = size_t{1} << 20;

    std::vector<Line> lines;
    std::string text;

    void clear() {
        lines.clear();
        text.clear();
    }

    bool full() const { return lines.size() >= kMaxLines || text.size() >= kMaxText; }

    void add(uint64_t position) { lines.push_back({position}); }

    void add(uint64_t position, size_t processor, XML_TAG_PROCESSED::Claim claim, std::string_view line,
             std::string_view id) {
        lines.push_back({position, processor, claim, text.size(), line.size(), id.size()});
        text.append(line).append(id);
    }

    std::string_view lineText(const Line& line) const {
        return std::string_view(text).substr(line.textAt, line.textSize);
    }
    std::string_view idText(const Line& line) const {
        return std::string_view(text).substr(line.textAt + line.textSize, line.idSize);
    }
};
