#include "wxUI/qvZipLogs.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvUtf8Path.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"
#include "qvConfig/QvConfig.h"
#include "wxUI/qvWXUtils.h"
#include "wxUI/wxDirZipper.h"

#include <wx/dir.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

const char* const kZipFileFilter = ".*\\.zip$";
const char* const kZipFolderFilter = ".*(\\\\|\\/)Final_Zip_To_Send$";

// What goes into the log zip, gathered before the log file is held still.
struct LogZipSources {
    qvUtf8String iniPath;
    qvUtf8String cacheFolder;
    qvUtf8String logFolder;
    QvLogZipContent extra;
};

constexpr QvLogSite kLog(__FILE__, "exportZipLogs");

// Holds the logger's file mutex for its lifetime, so that no line is appended while logs are zipped.
class LogFileHold {
public:
    explicit LogFileHold(QvLogging& logger) : m_logger(logger) { m_logger.ioLock(); }
    ~LogFileHold() { m_logger.ioUnlock(); }
    LogFileHold(const LogFileHold&) = delete;
    LogFileHold& operator=(const LogFileHold&) = delete;

private:
    QvLogging& m_logger;
};

// The provider may log, so it is asked before the log file is held.
QvLogZipContent askProvider(const QvLogZipContentProvider& provider) {
    if (!provider) {
        return {};
    }
    try {
        return provider();
    } catch (const std::exception& e) {
        kLog.log(QV_LOG_ERR, "Exception raised when files were added to LogZip : ", e.what());
    } catch (...) {
        kLog.log(QV_LOG_ERR, "Unknown exception raised when files were added to LogZip");
    }
    return {};
}

void addPathInZip(wxZipOutputStream& zip, const qvUtf8String& path, const qvUtf8String& zipFolder,
                  std::vector<qvUtf8String>& leftOut) {
    if (qvFileSystem::isFolderPath(path)) {
        addFolderInZipRoot(zip, path, zipFolder, &leftOut);
    } else {
        addFileInZipRoot(zip, path, zipFolder, &leftOut);
    }
}

// Stops at the first failed write: a zip stream in error takes no further entry.
void addAllSources(wxZipOutputStream& zip, const LogZipSources& sources, std::vector<qvUtf8String>& leftOut) {
    if (sources.iniPath.Size() != 0) {
        addFileInZipRoot(zip, sources.iniPath, "", &leftOut);
    }
    for (const qvUtf8String* folder : {&sources.cacheFolder, &sources.logFolder}) {
        if (zip.IsOk()) {
            addFolderInZipRoot(zip, *folder, "", &leftOut);
        }
    }
    for (const auto& [zipFolder, paths] : sources.extra) {
        for (const qvUtf8String& path : paths) {
            if (zip.IsOk()) {
                addPathInZip(zip, path, zipFolder, leftOut);
            }
        }
    }
}

// An exception leaves the zip with what was added so far; it and what was left out are reported once the
// log file is free.
void addSourcesHoldingLogFile(QvLogging& logger, wxZipOutputStream& zip, const LogZipSources& sources) {
    std::vector<qvUtf8String> leftOut;
    qvUtf8String failure;
    try {
        LogFileHold hold(logger);
        addAllSources(zip, sources, leftOut);
    } catch (const std::exception& e) {
        failure = qvUtf8String("Exception raised when files were added to LogZip : ") + e.what();
    } catch (...) {
        failure = "Unknown exception raised when files were added to LogZip";
    }
    for (const qvUtf8String& line : leftOut) {
        kLog.log(QV_LOG_WARN, line);
    }
    if (failure.Size() != 0) {
        kLog.log(QV_LOG_ERR, failure);
    }
}

// Whether path, not of the wanted kind, stays out of the zip; noted in leftOut when it does.
bool isLeftOut(const qvUtf8String& path, bool wantFolder, std::vector<qvUtf8String>* leftOut) {
    const qvUtf8String reason = wxDirZipper::LeftOutReason(qvUtf8StringToWxString(path), wantFolder);
    if (reason.Size() != 0 && leftOut != nullptr) {
        leftOut->push_back(reason + path);
    }
    return reason.Size() != 0;
}

// wxFFile::Close keeps its FILE after a failed fclose, and its destructor would close it a second
// time; the FILE is taken from it and closed here instead.
bool flushAndCloseFile(wxFFileOutputStream& stream) {
    wxFFile* file = stream.GetFile();
    const bool flushed = file->Flush() && !file->Error();
    FILE* handle = file->Detach();
    const bool closed = handle != nullptr && fclose(handle) == 0;
    return flushed && closed;
}

QvResult writeLogZip(QvLogging& logger, const qvUtf8String& zipPath, const LogZipSources& sources) {
    // wx reports its own stream failures through its log; the results below say it instead.
    wxLogNull silenceWx;
    wxFFileOutputStream file(qvUtf8StringToWxString(zipPath), "wb");
    if (!file.IsOk()) {
        return QvResult::error("Impossible to zip logs : cannot create steamOut");
    }
    wxZipOutputStream zip(file, -1, wxConvUTF8);
    if (!zip.IsOk()) {
        return QvResult::error("Impossible to zip logs : cannot create zipStream");
    }
    addSourcesHoldingLogFile(logger, zip, sources);
    const bool zipWritten = zip.Close() && file.IsOk();
    const bool fileWritten = flushAndCloseFile(file);
    if (!zipWritten || !fileWritten) {
        return QvResult::error("Impossible to zip logs : the zip could not be written");
    }
    return QvResult::success();
}

} // namespace

bool addFileInZipRoot(wxZipOutputStream& zip, const qvUtf8String& filePath, const qvUtf8String& zipFolder,
                      std::vector<qvUtf8String>* leftOut) {
    if (isLeftOut(filePath, false, leftOut) || !qvFileSystem::doesFilepathExist(filePath)) {
        return false;
    }
    const wxString folder = qvUtf8StringToWxString(zipFolder);
    if (!folder.empty()) {
        wxDirZipper::PutFolderEntry(zip, folder, wxDateTime::Now());
    }
    const wxString path = qvUtf8StringToWxString(filePath);
    const std::unique_ptr<wxFFileInputStream> input = wxDirZipper::OpenRegularFile(path);
    if (!input) {
        return true;
    }
    const wxString fileName = qvUtf8StringToWxString(qvFileSystem::getFilenameFromPath(filePath, true));
    const wxString entryName = folder.empty() ? fileName : folder + "/" + fileName;
    return !wxDirZipper::PutFileEntry(zip, entryName, path, *input);
}

bool addFolderInZipRoot(wxZipOutputStream& zip, const qvUtf8String& folderPath, const qvUtf8String& zipFolder,
                        std::vector<qvUtf8String>* leftOut) {
    const wxString path = qvUtf8StringToWxString(folderPath);
    if (isLeftOut(folderPath, true, leftOut) || !qvFileSystem::isFolderPath(folderPath) ||
        !wxDir(path).IsOpened()) {
        return true;
    }
    wxDirZipper zipper(folderPath, zipFolder, &zip);
    zipper.AddFilter(kZipFileFilter, true);
    zipper.AddFilter(kZipFolderFilter, false);
    wxDir(path).Traverse(zipper, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    if (leftOut != nullptr) {
        leftOut->insert(leftOut->end(), zipper.LeftOut().begin(), zipper.LeftOut().end());
    }
    return false;
}

qvUtf8String QvLogging::exportZipLogs() {
    qvUtf8String finalFolder;
    if (getFinalLogFolder(finalFolder).isError) {
        return qvUtf8String();
    }
    const QvResult cleaned = qvFileSystem::cleanFolder(finalFolder);
    if (cleaned.isError) {
        kLog.log(QV_LOG_ERR, "Impossible to clean Log Zip Folder : ", cleaned.messageText());
    }
    // A link in the folder's place went as a link, its target untouched: the folder is made anew.
    const QvResult made = qvFileSystem::createDirectory(finalFolder);
    if (made.isError) {
        kLog.log(QV_LOG_ERR, "Impossible to create Final Log Zip Folder : ", made.messageText());
        return qvUtf8String();
    }
    const qvUtf8String zipPath = finalFolder + qvUtf8Path::GetEnvSlashChar() + g_config.productName +
                                 "_logs_TO_SEND_" + qvUtils::getCurrentDateTimeStr(1) + ".zip";

    LogZipSources sources;
    if (getLogFolder(sources.logFolder).isError ||
        qvFileSystem::getOrCreateProductCacheFolder(sources.cacheFolder).isError) {
        return qvUtf8String();
    }
    if (g_config.optionsIniFileName.Size() != 0 && qvFileSystem::getIniFilepath(sources.iniPath).isError) {
        return qvUtf8String();
    }
    if (qvFileSystem::doesFilepathExist(zipPath)) {
        kLog.log(QV_LOG_ERR, "Impossible to zip logs : log zip already exists");
        return qvUtf8String();
    }
    sources.extra = askProvider(zipContentProvider);

    const QvResult written = writeLogZip(*this, zipPath, sources);
    if (written.isError) {
        // A cut archive is worse than none: support would get a zip that does not open.
        kLog.log(QV_LOG_ERR, written.messageText());
        qvFileSystem::removeFileIfExists(zipPath);
        return qvUtf8String();
    }
    return zipPath;
}
