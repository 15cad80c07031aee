/*
 * Decides from the first and last bytes of an inflated file whether it can be a Premiere project's
 * XML, without parsing what lies between. The check opens the file, reads both edges into strings
 * and looks in them for the declaration, the start tag and the end tag; the first part found
 * missing goes into the error.
 */
#include "PrProjXML/File/prprojXMLEnvelopeCheck.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than a declaration and a start tag, or an end tag and the white space after it.
constexpr size_t kEdgeSize = 4096;
constexpr std::string_view kSpace = " \t\r\n";
constexpr std::string_view kDeclaration = "<?xml";
constexpr std::string_view kStartTag = "<PremiereData";
constexpr std::string_view kEndTag = "</PremiereData>";
const char kNotAProject[] = "PrProj File Input is not a Premiere project, it lacks ";

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The file's first and last bytes (the same bytes when it is small); false on any error.
    bool readEdges(std::string& head, std::string& tail) const {
        struct stat st {};
        if (m_fd < 0 || fstat(m_fd, &st) != 0)
            return false;
        const size_t size = static_cast<size_t>(st.st_size);
        // A file of 10000 bytes gives bytes 0 to 4095 and 5904 to 9999; one of 100 bytes gives all
        // of them twice. An empty file reads successfully as two empty strings and then fails for
        // lack of a declaration.
        const size_t edge = std::min(size, kEdgeSize);
        return readAt(0, edge, head) && readAt(size - edge, edge, tail);
    }

private:
    bool readAt(size_t offset, size_t count, std::string& out) const {
        out.resize(count);
        size_t done = 0;
        // pread may return fewer bytes than asked, so it is repeated from where it stopped; 0
        // means the file ended early and counts as an error.
        while (done < count) {
            const ssize_t n = pread(m_fd, out.data() + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int m_fd;
};

bool isSpace(char c) {
    return kSpace.find(c) != std::string_view::npos;
}

std::string_view withoutLeadingSpace(std::string_view text) {
    // For text that is all white space the search gives npos, which min turns into the size, so
    // substr returns an empty view instead of throwing.
    return text.substr(std::min(text.find_first_not_of(kSpace), text.size()));
}

// What the start and end of the text lack to be a project's, or nullptr when they have it.
const char* missingPart(std::string_view head, std::string_view tail) {
    // The character after the name must be white space, so "<?xml-stylesheet" is no declaration.
    // The size is compared first to keep the index in range.
    const size_t declarationEnd = head.find("?>");
    if (!head.starts_with(kDeclaration) || head.size() == kDeclaration.size() ||
        !isSpace(head[kDeclaration.size()]) || declarationEnd == std::string_view::npos)
        return "the XML declaration at its start";
    const std::string_view element = withoutLeadingSpace(head.substr(declarationEnd + 2));
    // Likewise "<PremiereDataX" is refused, as the name must end in white space or '>'.
    if (!element.starts_with(kStartTag) || element.size() == kStartTag.size() ||
        !(isSpace(element[kStartTag.size()]) || element[kStartTag.size()] == '>'))
        return "a <PremiereData element after its XML declaration";
    // If the tail is only white space, npos + 1 wraps to 0 and the empty view fails the test.
    if (!tail.substr(0, tail.find_last_not_of(kSpace) + 1).ends_with(kEndTag))
        return "</PremiereData> at its end";
    return nullptr;
}

} // namespace

QvResult prprojXMLEnvelopeCheck::check(const std::string& xmlPath, const qvUtf8String& projectPath) {
    std::string head;
    std::string tail;
    if (!ReadOnlyFile(xmlPath).readEdges(head, tail))
        return QvResult::error("Can not read XML file : " + xmlPath);
    if (const char* missing = missingPart(head, tail))
        return QvResult::error(kNotAProject + std::string(missing) + " : " + projectPath.Str());
    return QvResult::success();
}
