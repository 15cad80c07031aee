/*
 * Multiplies the body of one project XML into renumbered copies. The constructor splits the text
 * into head, body and tail and measures the body once. Each copy is then derived from that
 * unchanged body and its index alone, so copies can be made in any order and fit between head and
 * tail.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

// A project of realistic density: copies of a real project's elements under one <PremiereData>, each
// copy with its own object ids and its media in a folder of its own.
namespace dmbench {

// The numeric ids of a copy are shifted by `copy` strides; the last group of a GUID is counted up.
class RealProjectCopier {
public:
    // The opening tag must be followed by a line break, since the body starts on the next line.
    // When a tag is missing, the parts stay empty and valid() is false.
    explicit RealProjectCopier(const std::string& xml) {
        const size_t open = xml.find("<PremiereData");
        const size_t bodyStart = open == std::string::npos ? std::string::npos : xml.find('\n', open);
        const size_t bodyEnd = xml.rfind("</PremiereData>");
        if (bodyStart == std::string::npos || bodyEnd == std::string::npos || bodyEnd <= bodyStart)
            return;
        m_head = xml.substr(0, bodyStart + 1);
        m_body = xml.substr(bodyStart + 1, bodyEnd - bodyStart - 1);
        m_tail = xml.substr(bodyEnd);
        // One more than the largest id keeps the copies' ranges apart: with ids 0 to 99 the stride
        // is 100, and id 7 becomes 207 in copy 2.
        m_stride = largestNumericId(m_body) + 1;
        m_mediaFolders = mediaFolders(m_body);
    }

    bool valid() const { return !m_body.empty(); }
    const std::string& head() const { return m_head; }
    const std::string& tail() const { return m_tail; }

    std::string copy(int index) const {
        std::string text = renumbered(index);
        const std::string folderName = "copy" + std::to_string(index) + "/";
        // Sorted order puts a parent before its subfolder: with /m/ and /m/a/, the path /m/a/x.mov
        // becomes /m/copy1/a/x.mov, where /m/a/ no longer matches.
        for (const std::string& folder : m_mediaFolders)
            replaceAll(text, folder, folder + folderName);
        return text;
    }

private:
    // The value of each Object... attribute of `text` in turn: (name, value start, value end).
    template <typename Visit>
    static void forEachObjectAttribute(const std::string& text, Visit visit) {
        static const std::string kMarker = "Object";
        // Advancing by one character after each match means that an "Object" in other text cannot
        // hide a real attribute behind it.
        for (size_t at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker, at + 1)) {
            const size_t equals = text.find("=\"", at);
            const size_t end = equals == std::string::npos ? std::string::npos : text.find('"', equals + 2);
            if (end == std::string::npos)
                return;
            const std::string name = text.substr(at + kMarker.size(), equals - at - kMarker.size());
            if (name == "ID" || name == "Ref" || name == "UID" || name == "URef")
                visit(name, equals + 2, end);
        }
    }

    static bool isNumber(const std::string& text) {
        // Fewer than 12 digits always fit the 64-bit conversion, so std::stoull cannot overflow on
        // an accepted value.
        return !text.empty() && text.size() < 12 && text.find_first_not_of("0123456789") == std::string::npos;
    }

    static uint64_t largestNumericId(const std::string& text) {
        uint64_t largest = 0;
        forEachObjectAttribute(text, [&](const std::string&, size_t start, size_t end) {
            const std::string value = text.substr(start, end - start);
            if (isNumber(value))
                largest = std::max<uint64_t>(largest, std::stoull(value));
        });
        return largest;
    }

    // The folders of the media files with an absolute path, each ending with '/'.
    static std::set<std::string> mediaFolders(const std::string& text) {
        static const std::string kOpen = "<FilePath>";
        // The set matters: replacing the same folder twice would nest copy1/copy1/ in its paths.
        std::set<std::string> folders;
        for (size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + 1)) {
            const size_t start = at + kOpen.size();
            const std::string path = text.substr(start, text.find('<', start) - start);
            if (!path.empty() && path[0] == '/')
                folders.insert(path.substr(0, path.rfind('/') + 1));
        }
        return folders;
    }

    // The result depends only on the value and the index, so an id and the references to it change
    // alike and stay linked within a copy.
    std::string shiftedValue(const std::string& value, int index) const {
        if (isNumber(value))
            return std::to_string(std::stoull(value) + m_stride * static_cast<uint64_t>(index));
        // A GUID: 8-4-4-4-12 hexadecimal digits.
        if (value.size() != 36 || value[23] != '-')
            return value;
        // The last group is 48 bits; the mask below wraps ffffffffffff to zeros for index 1,
        // keeping it at 12 digits.
        const uint64_t last = std::stoull(value.substr(24), nullptr, 16);
        char digits[16];
        std::snprintf(
            digits, sizeof digits, "%012llx",
            static_cast<unsigned long long>((last + static_cast<uint64_t>(index)) & 0xffffffffffffULL));
        return value.substr(0, 24) + digits;
    }

    // Works in one pass: `copied` is the end of the last value replaced, and the text between
    // values is taken over as is. This relies on values being visited in ascending order.
    std::string renumbered(int index) const {
        std::string text;
        text.reserve(m_body.size() + m_body.size() / 32);
        size_t copied = 0;
        forEachObjectAttribute(m_body, [&](const std::string&, size_t start, size_t end) {
            text.append(m_body, copied, start - copied);
            text += shiftedValue(m_body.substr(start, end - start), index);
            copied = end;
        });
        text.append(m_body, copied, std::string::npos);
        return text;
    }

    static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, because `to` begins with `from` here and
        // would otherwise match forever.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    std::string m_head;
    std::string m_body;
    std::string m_tail;
    uint64_t m_stride = 1;
    std::set<std::string> m_mediaFolders;
};

} // namespace dmbench
