/*
 * Wraps system calls and qvUtf8Path in static operations that test, list, read, write, move and
 * copy files and folders. Nothing is remembered between calls, so each answer holds for the moment
 * it was asked. Whole-file writes go through a qvAtomicFileWriter in the order open, write,
 * commit, and the commit comes after every byte was accepted. Failures come back as a bool, an
 * errno value, a failed stream or a QvResult. The recursive operations are built from the
 * single-level ones.
 */
#include "FileSystem/qvFileSystem.h"

#include "FileSystem/qvAtomicFileWriter.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvLockedEntry.h"
#include "FileSystem/qvUtf8Path.h"
#include "Platform/qvDesktopOpener.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A search started at depth 0 lists folders at depths 0 to 20 and returns at 21.
constexpr int kMaxSearchDepth = 20;
constexpr size_t kCopyChunk = 1 << 16;

const char* const kReservedNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                      "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                      "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// Lets unique_ptr close the folder on every way out; it does not call the deleter for a null
// pointer.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// As with DirCloser, a failed fopen leaves a null pointer and fclose is not called on it.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// The folder text with '/' separators and one trailing '/', as listings prefix their names.
qvUtf8String listingPrefix(const qvUtf8String& folder) {
    return qvUtf8Path(folder, qvUtf8Path::FlagNativeStyle | qvUtf8Path::FlagAddBackslash).Str();
}

// Taken as unsigned, because a signed byte of a multi-byte UTF-8 letter would be negative, fall
// below 0x20 and be dropped.
bool isWindowsForbidden(unsigned char c) {
    static const std::string forbidden = "<>:\"/\\|?*";
    return c < 0x20 || forbidden.find(static_cast<char>(c)) != std::string::npos;
}

// lstat looks at the entry itself, so a link to a folder answers false.
bool isRealFolder(const qvUtf8String& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool qvFileSystem::isFolderPath(const qvUtf8String& path) {
    return qvUtf8Path::IsFolder(path);
}

bool qvFileSystem::doesFilepathExist(const qvUtf8String& path) {
    return qvUtf8Path::Exists(path);
}

bool qvFileSystem::isFileReadable(const qvUtf8String& path) {
    return qvUtf8Path::Access(path, qvUtf8Path::OpenRead);
}

// Opening a FIFO for reading would wait for a writer forever, and a folder or device is no file to read.
bool qvFileSystem::isExistingNonRegularFile(const qvUtf8String& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool qvFileSystem::isExistingSpecialFile(const qvUtf8String& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool qvFileSystem::isFolderWritable(const qvUtf8String& folder) {
    if (folder.Size() == 0) {
        return false;
    }
    // Named as a temporary file of this process, so that a later run removes it when this one is killed
    // before it does.
    qvLockedEntry probe;
    if (!probe.createFile(folder.Str(), qvLeftoverFiles::kWritePrefix)) {
        return false;
    }
    // Evaluated before the return so that the probe is removed even when the write fails. A disk
    // that takes the file but not its four bytes counts as not writable.
    const bool written = ::write(probe.fd(), "Temp", 4) == 4;
    return probe.remove() == 0 && written;
}

bool qvFileSystem::isFolderEmpty(const qvUtf8String& path) {
    return std::filesystem::is_empty(path.Str());
}

int64_t qvFileSystem::getFileSize(const qvUtf8String& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

qvUtf8String qvFileSystem::getParentFolder(const qvUtf8String& path) {
    return qvUtf8Path(path).Parent();
}

qvUtf8String qvFileSystem::getFilenameFromPath(const qvUtf8String& path, bool withExtension) {
    return qvUtf8Path(path).Filename(withExtension);
}

qvUtf8String qvFileSystem::getFilepathExtension(const qvUtf8String& path, bool toLower) {
    const qvUtf8String extension = qvUtf8Path(path).Extension();
    return toLower ? extension.ToLowerCase() : extension;
}

qvUtf8String qvFileSystem::getAbsolutePath(const qvUtf8String& path) {
    if (path.Str().empty() || path.Str().front() == '/') {
        return path;
    }
    // getcwd allocates the buffer itself here, hence std::free. It returns null when, for example,
    // the current folder was removed; the path then stays relative.
    const std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
    if (!folder) {
        return path;
    }
    const std::string base = folder.get();
    // From "/home/u", "a" gives "/home/u/a"; from "/", it gives "/a". Parts such as ".." are kept
    // as written.
    return base + (base.back() == '/' ? "" : "/") + path.Str();
}

bool qvFileSystem::readDirectory(const qvUtf8String& folder, std::vector<qvUtf8String>& out, bool namesOnly) {
    out.clear();
    // An empty folder text would otherwise list the root folder.
    if (folder.Size() == 0) {
        return false;
    }
    const qvUtf8String prefix = listingPrefix(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(prefix.c_str()));
    if (!dir) {
        return false;
    }
    // Entries come in the order the file system gives them, unsorted.
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        out.emplace_back(namesOnly ? name : prefix.Str() + name);
    }
    return true;
}

// Visits the tree depth first, adding matches to results without clearing what is there. Callers
// normally start with depth 0.
void qvFileSystem::searchPathFromFinalenameInDirectoryRecursively(
    const qvUtf8String& folder, const std::vector<qvUtf8String>& names,
    std::vector<std::vector<qvUtf8String>>& results, int depth) {
    if (depth > kMaxSearchDepth) {
        return;
    }
    std::vector<qvUtf8String> entries;
    // The result is not tested: a folder that cannot be opened leaves entries empty, and the
    // search goes on with its siblings.
    readDirectory(folder, entries, true);
    if (!entries.empty()) {
        // Raised once per folder, not per entry, so all its subfolders are searched at the same
        // depth.
        ++depth;
    }
    const qvUtf8String prefix = listingPrefix(folder);
    for (const qvUtf8String& entry : entries) {
        const qvUtf8String full = prefix.Str() + entry.Str();
        // No stop at the first match: a name listed twice fills both of its result lists. A folder
        // that matches is recorded here and still searched below.
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == entry) {
                results.at(i).push_back(full);
            }
        }
        // A link is not entered: a link to an ancestor would repeat the tree up to the depth limit.
        if (isRealFolder(full)) {
            searchPathFromFinalenameInDirectoryRecursively(full, names, results, depth);
        }
    }
}

void qvFileSystem::getStream(std::ofstream& stream, const qvUtf8String& path, const unsigned int& mode) {
    // With mode 0 the stream opens with out alone, which empties an existing file. Replacing the
    // caller's stream closes the file it held, even when this opening failed.
    std::ofstream opened(path.c_str(), static_cast<std::ios::openmode>(mode) | std::ios::out);
    if (!opened.is_open()) {
        opened.setstate(std::ios::failbit);
    }
    stream = std::move(opened);
}

void qvFileSystem::getStream(std::ifstream& stream, const qvUtf8String& path, const unsigned int& mode) {
    // Tested before opening, since the opening itself is what could block. A missing path passes
    // this test and fails at the opening below.
    if (isExistingNonRegularFile(path)) {
        stream = std::ifstream();
        stream.setstate(std::ios::failbit);
        return;
    }
    std::ifstream opened(path.c_str(), static_cast<std::ios::openmode>(mode) | std::ios::in);
    if (!opened.is_open()) {
        opened.setstate(std::ios::failbit);
    }
    stream = std::move(opened);
}

FILE* qvFileSystem::openFile(const qvUtf8String& path, const char* mode) {
    // The caller owns the result and must fclose it; null means that the opening failed.
    return fopen(path.c_str(), mode);
}

std::string qvFileSystem::loadFile(const qvUtf8String& path, bool* ok) {
    std::string content;
    // A null file stands for both a refused kind and a failed fopen; the loop and the test after
    // it check for it.
    std::unique_ptr<FILE, FileCloser> file(isExistingNonRegularFile(path) ? nullptr
                                                                          : fopen(path.c_str(), "rb"));
    std::array<char, kCopyChunk> buffer;
    size_t n = 0;
    while (file && (n = fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        content.append(buffer.data(), n);
    }
    // fread returns 0 at the end and on an error alike, so ferror tells them apart. After an error
    // the part already read is dropped, and an empty file still counts as loaded.
    const bool loaded = file && !ferror(file.get());
    if (ok != nullptr) {
        *ok = loaded;
    }
    return loaded ? content : std::string();
}

QvResult qvFileSystem::storeFile(const qvUtf8String& path, const std::string& content, int* error) {
    qvAtomicFileWriter writer(path);
    const bool opened = writer.open();
    // The chain stops at the first step that fails, so the error read below belongs to that step.
    if (opened && writer.write(content.data(), content.size()) && writer.commit()) {
        return QvResult::success();
    }
    if (error != nullptr) {
        *error = writer.error();
    }
    return QvResult::error(opened ? "Can't write output file stream" : "Can't open output file stream");
}

QvResult qvFileSystem::createDirectory(const qvUtf8String& path) {
    const qvUtf8String folder =
        qvUtf8Path(path, qvUtf8Path::FlagNativeStyle | qvUtf8Path::FlagRemoveBackslash).Str();
    // EEXIST counts as success because another process may create the folder between the test and
    // mkdir.
    if (doesFilepathExist(folder) || mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) {
        return QvResult::success();
    }
    // Saved first, since building the message may change errno.
    const int error = errno;
    std::string message = "Impossible to create Directory at : " + folder.Str();
    if (error == EACCES) {
        message += " - Privilege Access Error";
    } else {
        message += " (error " + std::to_string(error) + ")";
    }
    return QvResult::error(message);
}

QvResult qvFileSystem::createDirectoryRecursively(const qvUtf8String& path) {
    const std::string folder =
        qvUtf8Path(path, qvUtf8Path::FlagPosixStyle | qvUtf8Path::FlagRemoveBackslash).Str().Str();
    // The first byte is never a cut, so a leading '/' asks for no empty level.
    for (size_t i = 1; i < folder.size(); ++i) {
        if (folder[i] != '/') {
            continue;
        }
        // For "/a/b/c" the cuts ask for "/a" and "/a/b", and the last call below for the whole
        // path. Levels created before a failure stay.
        QvResult level = createDirectory(folder.substr(0, i));
        if (level.isError) {
            return level;
        }
    }
    return createDirectory(folder);
}

QvResult qvFileSystem::moveFile(const qvUtf8String& from, const qvUtf8String& to) {
    // rename replaces an existing file at the destination in one step, and it fails when the two
    // paths lie on different file systems.
    if (rename(from.c_str(), to.c_str()) == 0) {
        return QvResult::success();
    }
    return QvResult::error("Impossible to move file from " + from.Str() + " to " + to.Str());
}

QvResult qvFileSystem::moveFileWithoutReplacing(const qvUtf8String& from, const qvUtf8String& to) {
    // AT_FDCWD makes a relative source path count from the current folder, as in moveFile.
    const int error = moveEntryWithoutReplacing(AT_FDCWD, from.Str(), to);
    if (error == 0) {
        return QvResult::success();
    }
    return QvResult::error("Impossible to move file from " + from.Str() + " to " + to.Str() + " : " +
                           std::strerror(error));
}

int qvFileSystem::moveEntryWithoutReplacing(int fromFolder, const std::string& name, const qvUtf8String& to) {
    // RENAME_NOREPLACE makes the kernel test and move in one step, failing with EEXIST when the
    // name is taken.
    int moved = renameat2(fromFolder, name.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system that cannot rename without replacing still refuses to link over a file.
    if (moved != 0 && errno == EINVAL && linkat(fromFolder, name.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        // The file now has both names, so the old one is removed to finish the move. If that
        // fails, both remain and the error is returned.
        moved = unlinkat(fromFolder, name.c_str(), 0);
    }
    // errno comes from the last call that failed: linkat when the fallback was refused, so a taken
    // name gives EEXIST on that way too.
    return moved == 0 ? 0 : errno;
}

QvResult qvFileSystem::moveFolder(const qvUtf8String& from, const qvUtf8String& to) {
    // Tested first because rename would replace an empty destination folder without an error.
    if (doesFilepathExist(to)) {
        return QvResult::error("Impossible to move folder because destination already exist : " + to.Str());
    }
    if (!doesFilepathExist(from)) {
        return QvResult::error("Impossible to move folder because inFolder does not exist : " + from.Str());
    }
    return moveFile(from, to);
}

QvResult qvFileSystem::copyFile(const qvUtf8String& from, const qvUtf8String& to) {
    // Opened before the writer, so that an unreadable source ends the copy before anything is
    // prepared at the destination.
    std::unique_ptr<FILE, FileCloser> input(fopen(from.c_str(), "rb"));
    if (!input) {
        return QvResult::error("Impossible to open input stream");
    }
    qvAtomicFileWriter writer(to);
    if (!writer.open()) {
        return QvResult::error("Impossible to open output stream");
    }
    std::array<char, kCopyChunk> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), input.get())) > 0) {
        if (!writer.write(buffer.data(), n)) {
            return QvResult::error("Impossible to write output stream " + to.Str());
        }
    }
    // A read error also ends the loop above. It must be ruled out before the commit, or a
    // shortened copy would be published under the final name.
    if (ferror(input.get())) {
        return QvResult::error("Impossible to read input stream " + from.Str());
    }
    if (!writer.commit()) {
        return QvResult::error("Impossible to write output stream " + to.Str());
    }
    return QvResult::success();
}

qvUtf8String qvFileSystem::sanitizeFileOrFolderNameForWindows(const qvUtf8String& name) {
    // Byte-wise, so that no separator survives behind bytes that are not valid UTF-8.
    std::string result;
    for (char c : name.Str()) {
        if (!isWindowsForbidden(static_cast<unsigned char>(c))) {
            result += c;
        }
    }
    // Compared after the forbidden bytes are gone, since dropping them can form a reserved name:
    // "C?ON" becomes "CON", then "_CON".
    for (const char* reserved : kReservedNames) {
        if (result == reserved) {
            result = std::string("_") + reserved;
            break;
        }
    }
    if (result.empty()) {
        return qvUtf8String("noName");
    }
    // Trimmed to the end, so that no run of dots can leave "." or "..".
    while (!result.empty() && (result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result;
}

void qvFileSystem::openFileOrFolder(const qvUtf8String& path, bool open, bool reveal, bool) {
    // A missing path is still passed on when its parent folder exists.
    if (!doesFilepathExist(path) && !doesFilepathExist(getParentFolder(path))) {
        return;
    }
    // Revealing needs open false and reveal true; the other three combinations open the path, both
    // flags false included.
    if (!reveal || open) {
        qvDesktopOpener::open(path.c_str());
    } else {
        qvDesktopOpener::reveal(path.c_str());
    }
}
