#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The static operations through which the system touches files and folders, and the product's
// folder layout under the user's home. None of them logs: callers decide what to log.
class qvFileSystem {
public:
    // ---- Tests and sizes ----
    static bool isFolderPath(const qvUtf8String& path);
    static bool doesFilepathExist(const qvUtf8String& path);
    static bool isFileReadable(const qvUtf8String& path);
    // A FIFO, folder, device or socket: opening it as a file could wait forever or read nothing.
    static bool isExistingNonRegularFile(const qvUtf8String& path);
    // A FIFO, device or socket (links followed): an output written there would replace it with a
    // regular file, so no output is.
    static bool isExistingSpecialFile(const qvUtf8String& path);
    // Creates and removes a uniquely named probe file in the folder, a temporary file of this process
    // (qvLeftoverFiles::kWritePrefix) that a later run removes when this one is killed meanwhile.
    static bool isFolderWritable(const qvUtf8String& folder);
    // A folder without entries or an empty file; raises std::filesystem::filesystem_error when the path
    // cannot be examined.
    static bool isFolderEmpty(const qvUtf8String& path);
    // st_size (links followed), or -1.
    static int64_t getFileSize(const qvUtf8String& path);

    // ---- Path texts ----
    static qvUtf8String getParentFolder(const qvUtf8String& path);
    static qvUtf8String getFilenameFromPath(const qvUtf8String& path, bool withExtension = true);
    static qvUtf8String getFilepathExtension(const qvUtf8String& path, bool toLower = false);
    // A relative path put after the current folder; an absolute or empty path as it is.
    static qvUtf8String getAbsolutePath(const qvUtf8String& path);

    // ---- Listing and search ----
    // Clears out, then appends the folder's entries ("." and ".." skipped) as names or as full paths.
    // False, with out empty, when the folder text is empty or the folder cannot be opened.
    static bool readDirectory(const qvUtf8String& folder, std::vector<qvUtf8String>& out, bool namesOnly);
    // Adds to results[i] every path of the tree whose final name is names[i]; symbolic links are not
    // entered. results must hold at least names.size() vectors (std::out_of_range otherwise).
    static void searchPathFromFinalenameInDirectoryRecursively(
        const qvUtf8String& folder, const std::vector<qvUtf8String>& names,
        std::vector<std::vector<qvUtf8String>>& results, int depth);

    // ---- Streams ----
    // Replaces stream by a new file stream opened on path with mode plus out (or in); test is_open().
    // An input stream opens regular files only (never a FIFO, folder or device).
    static void getStream(std::ofstream& stream, const qvUtf8String& path, const unsigned int& mode = 0);
    static void getStream(std::ifstream& stream, const qvUtf8String& path, const unsigned int& mode = 0);
    static FILE* openFile(const qvUtf8String& path, const char* mode);
    // The whole content of a regular file; empty with *ok false when it cannot be read or is no
    // regular file.
    static std::string loadFile(const qvUtf8String& path, bool* ok = nullptr);
    // Writes content to a temporary file beside path and renames it over path; on failure *error (when
    // given) receives the system error of the step that failed.
    static QvResult storeFile(const qvUtf8String& path, const std::string& content, int* error = nullptr);

    // ---- Creation, moving and copying ----
    static QvResult createDirectory(const qvUtf8String& path);
    static QvResult createDirectoryRecursively(const qvUtf8String& path);
    static QvResult moveFile(const qvUtf8String& from, const qvUtf8String& to);
    // Moves only when no file has the name to, which is never replaced.
    static QvResult moveFileWithoutReplacing(const qvUtf8String& from, const qvUtf8String& to);
    // The same for the entry name of the folder open as fromFolder; 0 or the errno value.
    static int moveEntryWithoutReplacing(int fromFolder, const std::string& name, const qvUtf8String& to);
    static QvResult moveFolder(const qvUtf8String& from, const qvUtf8String& to);
    // Copies the bytes through a temporary file beside to, renamed over to once complete.
    static QvResult copyFile(const qvUtf8String& from, const qvUtf8String& to);

    // ---- Removal and clearing ----
    // Removes the entry itself (a link as a link, an empty folder too); a missing path is success.
    static QvResult removeFileIfExists(const qvUtf8String& path);
    static QvResult removeFolderIfExists(const qvUtf8String& path);
    // Removes the content of a folder; a missing path is success, a symbolic link is removed as a link,
    // anything else but a folder is an error.
    static QvResult cleanFolder(const qvUtf8String& folder);

    // ---- Names and showing files ----
    // A name valid on Windows that holds no path separator and is never "." or "..".
    static qvUtf8String sanitizeFileOrFolderNameForWindows(const qvUtf8String& name);
    // Opens the path, or shows the folder that holds it (open false, reveal true); not waited for.
    static void openFileOrFolder(const qvUtf8String& path, bool open, bool reveal, bool unused);

    // ---- Product folders (the out-parameter holds the path; used only on success) ----
    static QvResult getUserHomeFolder(qvUtf8String& out);
    static QvResult getOrCreateQVAppDataFolder(qvUtf8String& out);
    static QvResult getOrCreateProductAppDataFolder(qvUtf8String& out);
    static QvResult getOrCreateProductLogFolder(qvUtf8String& out, const qvUtf8String& name);
    static QvResult getOrCreateProductCacheFolder(qvUtf8String& out);
    static QvResult getOrCreateProductManualCacheFolder(qvUtf8String& out);
    static QvResult getIniFilepath(qvUtf8String& out);

    static QvResult getHostExeFolderPath(qvUtf8String& out);
    static QvResult getCurrentExeDiskPath(qvUtf8String& out);
    // Climbs from *start (or the executable's folder when null) to the first ".app" folder.
    static QvResult getHostFolderPath(qvUtf8String& out, const qvUtf8String* start);
    static QvResult getMediacoreFolderPath(qvUtf8String& out, qvUtf8String& report);
    static QvResult getHostPlugInsFolderPath(std::vector<qvUtf8String>& out, qvUtf8String& report);
    static QvResult getCacheSpaceTaken(uint64_t& total);
    // The executable path of the loaded bundle with that identifier.
    static QvResult getDynamicLibPath(qvUtf8String& out, const qvUtf8String& bundleIdentifier);
    static bool extensionIsBraw(const qvUtf8String& path);
};

// Removes the content of a folder tree up to 50 levels below it, and the folder itself when asked.
// Entries are classified without following links, and a link handed as the folder is removed as a link
// (asked or not), never entered; an empty path and the root folder are refused.
QvResult removeFolderRecursif(const qvUtf8String& folder, int depth, bool removeFolderItself);
