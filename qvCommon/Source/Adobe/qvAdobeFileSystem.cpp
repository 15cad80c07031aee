/*
 * Looks up log files and crash folders that Adobe applications leave below the user's Library
 * folder. Each public lookup gets the home folder through findHome, builds fixed paths from it and
 * adds only those that exist to a fresh map, so a missing folder shortens the answer instead of
 * failing it. Nothing is kept between calls.
 */
#include "Adobe/qvAdobeFileSystem.h"

#include "FileSystem/qvFileSystem.h"
#include "Utils/QvLogSite.h"

#include <filesystem>
#include <vector>

// A failure is logged here under the calling lookup's name, so the lookups just return their empty
// map.
bool qvAdobeFileSystem::findHome(qvUtf8String& home, const char* functionName) {
    const QvResult result = qvFileSystem::getUserHomeFolder(home);
    if (!result.isError) {
        return true;
    }
    QvLogSite(__FILE__, functionName)
        .log(QV_LOG_ERR, "Impossible to get user Home folder path : ", result.messageText());
    return false;
}

// A folder that cannot be read counts as empty rather than raising out of a log-zip listing.
bool qvAdobeFileSystem::hasEntries(const qvUtf8String& folder) {
    try {
        return qvFileSystem::doesFilepathExist(folder) && !qvFileSystem::isFolderEmpty(folder);
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}

qvAdobeFileSystem::PathMap qvAdobeFileSystem::getAdobePluginLoadingFilePath(const QV_APP_ENUM& host) {
    PathMap found;
    qvUtf8String home;
    if (!findHome(home, "getAdobePluginLoadingFilePath")) {
        return found;
    }
    const qvUtf8String folder = home + "/Library/Application Support/Adobe/" + host.toString();
    if (!qvFileSystem::doesFilepathExist(folder)) {
        return found;
    }
    std::vector<qvUtf8String> entries;
    qvFileSystem::readDirectory(folder, entries, false);
    // Entries are not checked for being folders: one without the log inside, a plain file
    // included, fails the existence test and is skipped.
    for (const qvUtf8String& entry : entries) {
        const qvUtf8String candidate = entry + "/Plugin Loading.log";
        if (qvFileSystem::doesFilepathExist(candidate)) {
            found[qvFileSystem::getFilenameFromPath(entry, true)] = candidate;
        }
    }
    return found;
}

qvAdobeFileSystem::PathMap qvAdobeFileSystem::getAdobePanelLogsPath(const QV_APP_ENUM& host) {
    PathMap found;
    qvUtf8String fileName;
    // The host is checked before the home folder is looked up, so an unsupported host returns
    // empty without logging an error.
    if (host.kind == QV_APP_AFTER_EFFECTS) {
        fileName = "CEP11-AEFT.log";
    } else if (host.kind == QV_APP_PREMIERE_PRO) {
        fileName = "CEP11-PPRO.log";
    } else {
        return found;
    }
    qvUtf8String home;
    if (!findHome(home, "getAdobePanelLogsPath")) {
        return found;
    }
    const qvUtf8String path = home + "/Library/Logs/CSXS" + "/" + fileName;
    if (qvFileSystem::doesFilepathExist(path)) {
        found["CEP11"] = path;
    }
    return found;
}

qvAdobeFileSystem::PathMap qvAdobeFileSystem::getAdobeCrashFolderPath(const QV_APP_ENUM& host) {
    PathMap found;
    qvUtf8String home;
    if (!findHome(home, "getAdobeCrashFolderPath")) {
        return found;
    }
    const qvUtf8String library = home + "/Library";
    if (!qvFileSystem::doesFilepathExist(library)) {
        return found;
    }
    const qvUtf8String reports = library + "/Logs/DiagnosticReports";
    // These reports do not depend on the host, and they are added before the cache check, so they
    // are still returned when the host has no cache folder.
    if (hasEntries(reports)) {
        found["All"] = reports;
    }
    const qvUtf8String cache = library + "/Caches/Adobe/" + host.toString();
    if (!qvFileSystem::doesFilepathExist(cache)) {
        return found;
    }
    std::vector<qvUtf8String> entries;
    qvFileSystem::readDirectory(cache, entries, false);
    for (const qvUtf8String& entry : entries) {
        const qvUtf8String label = qvFileSystem::getFilenameFromPath(entry, true);
        const qvUtf8String completed = entry + "/SentryIO-db/completed";
        const qvUtf8String pending = entry + "/SentryIO-db/pending";
        // Empty databases are left out, so a label in the map stands for a folder that had
        // something in it when checked.
        if (hasEntries(completed)) {
            found[label] = completed;
        }
        if (hasEntries(pending)) {
            // The suffix keeps both folders of one entry in the map: an entry labelled 25.0 can
            // give "25.0" for completed and "25.0/latest" for pending. With one shared label the
            // second would replace the first.
            found[label + "/latest"] = pending;
        }
    }
    return found;
}
