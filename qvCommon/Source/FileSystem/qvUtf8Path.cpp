/*
 * Takes path text apart, edits it and asks the file system about it. Each path works through
 * m_target, which points either at its own m_own or at a string of the caller, so the editing
 * methods change a caller's string in place. Methods that need positions search a copy with '\'
 * turned into '/', one byte for one byte, so an index found there also fits the original text.
 * Nothing is cached: each question about existence or kind goes to the system anew.
 */
#include "FileSystem/qvUtf8Path.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool endsWithSeparator(const std::string& text) {
    return !text.empty() && isSeparator(text.back());
}

std::string withSlashes(const std::string& text) {
    std::string copy = text;
    for (char& c : copy) {
        if (c == '\\') {
            c = '/';
        }
    }
    return copy;
}

void replaceAll(std::string& text, char from, char to) {
    for (char& c : text) {
        if (c == from) {
            c = to;
        }
    }
}

// Trailing separators are dropped before the last one is sought, so "/a/b/" gives "/a" just as
// "/a/b" does. "/a", "/" and "a" all give an empty text.
std::string parentOf(const std::string& text) {
    std::string copy = withSlashes(text);
    while (!copy.empty() && copy.back() == '/') {
        copy.pop_back();
    }
    const size_t slash = copy.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

// stat follows symbolic links, so a link to a folder counts as a folder. A failed stat, as for a
// missing path, answers false.
bool statMode(const qvUtf8String& path, mode_t kind) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

} // namespace

qvUtf8Path::qvUtf8Path(const qvUtf8String& text, unsigned flags, Style style)
    : m_own(text), m_target(&m_own) {
    applyFlags(flags, style);
}

qvUtf8Path::qvUtf8Path(qvUtf8String& text, unsigned flags, Style style) : m_target(&text) {
    applyFlags(flags, style);
}

// A path that owns its text must point at its own new copy: the plain pointer would stay on
// other.m_own, which may die first. A path bound to a caller's string stays bound to it, so both
// then edit the same text.
qvUtf8Path::qvUtf8Path(const qvUtf8Path& other)
    : m_own(other.m_own), m_target(other.m_target == &other.m_own ? &m_own : other.m_target) {}

qvUtf8Path& qvUtf8Path::operator=(const qvUtf8Path& other) {
    if (this != &other) {
        m_own = other.m_own;
        // Only the binding moves: a caller's string that this path was bound to before is not
        // written.
        m_target = other.m_target == &other.m_own ? &m_own : other.m_target;
    }
    return *this;
}

// The style goes first, so that AddBackslash with Auto sees separators already unified. Removal
// goes last and wins when both flags are set: "/a" becomes "/a/" and then "/a" again.
void qvUtf8Path::applyFlags(unsigned flags, Style style) {
    if (flags & FlagPosixStyle) {
        SetPosixStyle();
    }
    if (flags & FlagNativeStyle) {
        SetNativeStyle();
    }
    if (flags & FlagAddBackslash) {
        AddBackslash(style);
    }
    if (flags & FlagRemoveBackslash) {
        RemoveBackslash();
    }
}

qvUtf8String qvUtf8Path::Parent() const {
    return parentOf(m_target->Str());
}

qvUtf8String qvUtf8Path::Filename(bool withExtension) const {
    const std::string copy = withSlashes(m_target->Str());
    const size_t slash = copy.rfind('/');
    // A name counts only after a separator: "a.txt" and "/a/" both give an empty answer.
    if (slash == std::string::npos || copy.back() == '/') {
        return qvUtf8String();
    }
    const size_t start = slash + 1;
    const size_t dot = copy.rfind('.');
    // A dot before start belongs to a folder, and one at start opens a hidden name; neither begins
    // an extension. "/a.b/c" gives "c", "/a/.rc" gives ".rc".
    if (withExtension || dot == std::string::npos || dot <= start) {
        return copy.substr(start);
    }
    return copy.substr(start, dot - start);
}

qvUtf8String qvUtf8Path::Extension() const {
    const std::string copy = withSlashes(m_target->Str());
    const size_t dot = copy.rfind('.');
    if (dot == std::string::npos) {
        return qvUtf8String();
    }
    const size_t slash = copy.rfind('/');
    // The last dot lies in a folder name, as in "/a.b/c", so the file has no extension.
    if (slash != std::string::npos && slash > dot) {
        return qvUtf8String();
    }
    return copy.substr(dot + 1);
}

// Empty pieces are kept: "/a/b" gives "", "a", "b", and "a/" gives "a", "". Join relies on the
// leading one.
std::vector<qvUtf8String> qvUtf8Path::Split() const {
    std::vector<qvUtf8String> pieces;
    const std::string copy = withSlashes(m_target->Str());
    if (copy.empty()) {
        return pieces;
    }
    size_t begin = 0;
    for (size_t slash = copy.find('/'); slash != std::string::npos; slash = copy.find('/', begin)) {
        pieces.emplace_back(copy.substr(begin, slash - begin));
        begin = slash + 1;
    }
    pieces.emplace_back(copy.substr(begin));
    return pieces;
}

qvUtf8Path::Style qvUtf8Path::GetStyle() const {
    const std::string& text = m_target->Str();
    const bool slash = text.find('/') != std::string::npos;
    const bool backslash = text.find('\\') != std::string::npos;
    // Only a text with one kind of separator has a style of its own; with both kinds or none it is
    // Native.
    if (slash != backslash) {
        return slash ? Posix : Windows;
    }
    return Native;
}

bool qvUtf8Path::Exists() const {
    return Exists(*m_target);
}

bool qvUtf8Path::Backslash() const {
    return endsWithSeparator(m_target->Str());
}

qvUtf8Char qvUtf8Path::GetSlashChar(Style style) const {
    const Style resolved = style == Auto ? GetStyle() : style;
    return qvUtf8Char(resolved == Windows ? '\\' : '/');
}

bool qvUtf8Path::IsFile() const {
    return IsFile(*m_target);
}

bool qvUtf8Path::IsFolder() const {
    return IsFolder(*m_target);
}

qvUtf8String qvUtf8Path::FirstExistingParent() const {
    // Each parent is shorter than the text before it, so the loop ends. "/a/b/c" tries "/a/b",
    // then "/a", and then gives up with an empty answer.
    for (std::string text = parentOf(m_target->Str()); !text.empty(); text = parentOf(text)) {
        if (Exists(text)) {
            return text;
        }
    }
    return qvUtf8String();
}

qvUtf8String qvUtf8Path::FirstExistingPath() const {
    return Exists() ? *m_target : FirstExistingParent();
}

qvUtf8String qvUtf8Path::GetPath(bool withSeparator) const {
    qvUtf8String path = Parent();
    // For "/a" the parent is empty, and the separator added here makes it "/".
    if (withSeparator) {
        path += "/";
    }
    return path;
}

void qvUtf8Path::SetPosixStyle() {
    replaceAll(m_target->Str(), '\\', '/');
}

void qvUtf8Path::SetNativeStyle() {
    replaceAll(m_target->Str(), '\\', '/');
}

void qvUtf8Path::SetWindowsStyle() {
    replaceAll(m_target->Str(), '/', '\\');
}

void qvUtf8Path::AddBackslash(Style style) {
    if (!Backslash()) {
        m_target->Str() += GetSlashChar(style).Str();
    }
}

void qvUtf8Path::RemoveBackslash() {
    std::string& text = m_target->Str();
    // Takes off the whole run of separators: "/a//" becomes "/a", and "/" becomes empty.
    while (endsWithSeparator(text)) {
        text.pop_back();
    }
}

qvUtf8Path& qvUtf8Path::Join(const qvUtf8String& piece, Style style) {
    // Resolved once before the text changes, so Auto follows the style the path had on entry.
    const std::string separator = GetSlashChar(style).Str();
    std::string& text = m_target->Str();
    for (const qvUtf8String& part : qvUtf8Path(piece).Split()) {
        // An empty part adds at most a separator, so "/a" joined with "/b//c" gives "/a/b/c". An
        // empty base gets one too: "" with "b" gives "/b".
        if (!endsWithSeparator(text)) {
            text += separator;
        }
        text += part.Str();
    }
    return *this;
}

bool qvUtf8Path::SetFilename(const qvUtf8String& name, bool keepExtension) {
    const std::string copy = withSlashes(m_target->Str());
    const size_t slash = copy.rfind('/');
    if (slash == std::string::npos || copy.back() == '/') {
        return false;
    }
    const std::string oldName = copy.substr(slash + 1);
    const size_t dot = oldName.rfind('.');
    // The folder part comes from the original text, so its backslashes survive.
    std::string result = m_target->Str().substr(0, slash + 1) + name.Str();
    // A dot at position 0 marks a hidden name, not an extension. With keepExtension, "/a/b.txt"
    // renamed to "c" becomes "/a/c.txt".
    if (keepExtension && dot != std::string::npos && dot > 0) {
        result += oldName.substr(dot);
    }
    m_target->Str() = result;
    return true;
}

void qvUtf8Path::SetName(const qvUtf8String& name) {
    const qvUtf8String extension = Extension();
    qvUtf8String result = GetPath(true) + name;
    // Extension answers without its dot, so the dot is put back here, and only when something
    // follows it.
    if (extension.Size() != 0) {
        result += "." + extension.Str();
    }
    *m_target = result;
}

void qvUtf8Path::SetEmptyExt() {
    std::string& text = m_target->Str();
    text.resize(text.size() - Extension().Size());
}

qvUtf8String qvUtf8Path::Join(const qvUtf8String& base, const qvUtf8String& piece, Style style) {
    // base is const, which selects the copying constructor: the caller's text stays unchanged.
    qvUtf8Path path(base);
    path.Join(piece, style);
    return path.Str();
}

bool qvUtf8Path::Exists(const qvUtf8String& path) {
    // access follows links, so a link whose target is missing does not exist here.
    return access(path.c_str(), F_OK) == 0;
}

bool qvUtf8Path::IsFolder(const qvUtf8String& path) {
    return statMode(path, S_IFDIR);
}

bool qvUtf8Path::IsFile(const qvUtf8String& path) {
    return statMode(path, S_IFREG);
}

bool qvUtf8Path::Access(const qvUtf8String& path, OpenMode mode) {
    return access(path.c_str(), mode == OpenWrite ? W_OK : R_OK) == 0;
}

qvUtf8Char qvUtf8Path::GetEnvSlashChar() {
    return qvUtf8Char('/');
}

qvUtf8Char qvUtf8Path::GetPathSeparator() {
    return qvUtf8Char('/');
}

qvUtf8String qvUtf8Path::GetForbiddenChars() {
    return qvUtf8String("/:");
}

qvUtf8String FilenameRemoveForbiddenChars(const qvUtf8String& name) {
    const std::string forbidden = qvUtf8Path::GetForbiddenChars().Str();
    std::string result;
    for (char c : name.Str()) {
        if (forbidden.find(c) == std::string::npos) {
            result += c;
        }
    }
    return result;
}

bool PurifyPathString(const qvUtf8String& path, qvUtf8String& out, const qvUtf8String& marker, bool,
                      const qvUtf8String* newExtension) {
    const std::string& text = path.Str();
    const size_t at = marker.Size() == 0 ? std::string::npos : text.rfind(marker.Str());
    const bool found = at != std::string::npos;
    if (!found) {
        out = path;
    } else if (newExtension != nullptr) {
        out = text.substr(0, at) + "." + newExtension->Str();
    } else {
        out = text.substr(0, at + marker.Size());
    }
    // out is not const, so result is bound to it and SetFilename edits the caller's string
    // directly.
    qvUtf8Path result(out);
    result.SetFilename(FilenameRemoveForbiddenChars(result.GetName()), true);
    return found;
}

void SetFileInExecutableMode(const qvUtf8String& path) {
    if (qvUtf8Path::Exists(path)) {
        // Replaces all permission bits, not just the execute ones; a failure is not reported.
        chmod(path.c_str(), 0755);
    }
}
