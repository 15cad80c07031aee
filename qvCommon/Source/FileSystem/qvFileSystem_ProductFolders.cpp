/*
 * Finds or creates the folders and files the product works with, and locates the host application
 * and its plug-in folders. The app data functions form a chain in which one path grows in out:
 * home folder, maker folder, product folder, then a log or cache folder, with each level below
 * home created before the next is added. The host functions go the other way and cut down the path
 * of the running executable, to its volume or to an enclosing .app bundle. Failures come back as
 * QvResult, and out may then hold an intermediate path.
 */
#include "FileSystem/qvFileSystem.h"

#include "FileSystem/qvUtf8Path.h"
#include "Platform/qvExecutablePath.h"
#include "Platform/qvHomeFolder.h"
#include "Platform/qvLoadedBundle.h"
#include "qvConfig/QvConfig.h"

#include <exception>
#include <fstream>

namespace {

constexpr size_t kExecutablePathBuffer = 1024;
// Joined below the home folder despite its leading slash, whereas kMediaCoreFolder is used as an
// absolute path.
const char* const kMakerFolder = "/Library/Application Support/Tessivane";
const char* const kMediaCoreFolder = "/Library/Application Support/Adobe/Common/Plug-ins/7.0/MediaCore";
const char* const kMediaCoreMissing = "Mediacore in current Disk Path does not exist";

qvUtf8String joined(const qvUtf8String& base, const qvUtf8String& piece) {
    return qvUtf8Path::Join(base, piece, qvUtf8Path::Native);
}

// Works in out: it holds the product folder after the first call and the subfolder after the join,
// so the parent exists before createDirectory is asked for the last level.
QvResult getOrCreateProductSubFolder(qvUtf8String& out, const qvUtf8String& name) {
    QvResult product = qvFileSystem::getOrCreateProductAppDataFolder(out);
    if (product.isError) {
        return product;
    }
    out = joined(out, name);
    return qvFileSystem::createDirectory(out);
}

bool isHostApplicationFolder(const qvUtf8String& path) {
    return path.Includes("Premiere Pro") || path.Includes("Media Encoder") || path.Includes("After Effects");
}

QvResult addEntrySizes(const qvUtf8String& folder, uint64_t& total) {
    std::vector<qvUtf8String> entries;
    qvFileSystem::readDirectory(folder, entries, false);
    for (const qvUtf8String& entry : entries) {
        const int64_t size = qvFileSystem::getFileSize(entry);
        // A negative size must not reach the cast: -1 would become 18446744073709551615 and spoil
        // the total.
        if (size > 0) {
            total += static_cast<uint64_t>(size);
        }
    }
    return QvResult::success();
}

// Asking for a cache folder also creates it, so measuring before the first use finds empty folders
// instead of failing. If the second folder fails, total already contains the first one.
QvResult sumCacheSizes(uint64_t& total) {
    qvUtf8String folder;
    QvResult result = qvFileSystem::getOrCreateProductCacheFolder(folder);
    if (result.isError) {
        return result;
    }
    addEntrySizes(folder, total);
    result = qvFileSystem::getOrCreateProductManualCacheFolder(folder);
    if (result.isError) {
        return result;
    }
    return addEntrySizes(folder, total);
}

} // namespace

QvResult qvFileSystem::getUserHomeFolder(qvUtf8String& out) {
    return qvHomeFolder::find(out);
}

QvResult qvFileSystem::getOrCreateQVAppDataFolder(qvUtf8String& out) {
    QvResult home = getUserHomeFolder(out);
    if (home.isError) {
        return home;
    }
    out = joined(out, kMakerFolder);
    // Recursive because several levels of kMakerFolder may be absent under the home folder; the
    // functions built on this one add a single level each.
    return createDirectoryRecursively(out);
}

QvResult qvFileSystem::getOrCreateProductAppDataFolder(qvUtf8String& out) {
    QvResult maker = getOrCreateQVAppDataFolder(out);
    if (maker.isError) {
        return maker;
    }
    out = joined(out, g_config.productFolderName);
    return createDirectory(out);
}

QvResult qvFileSystem::getOrCreateProductLogFolder(qvUtf8String& out, const qvUtf8String& name) {
    return getOrCreateProductSubFolder(out, name.Size() == 0 ? qvUtf8String("Logs") : name);
}

QvResult qvFileSystem::getOrCreateProductCacheFolder(qvUtf8String& out) {
    return getOrCreateProductSubFolder(out, "Cache");
}

QvResult qvFileSystem::getOrCreateProductManualCacheFolder(qvUtf8String& out) {
    return getOrCreateProductSubFolder(out, "ManualCache");
}

QvResult qvFileSystem::getIniFilepath(qvUtf8String& out) {
    QvResult product = getOrCreateProductAppDataFolder(out);
    if (product.isError) {
        return product;
    }
    out = joined(out, g_config.optionsIniFileName);
    if (isFolderPath(out)) {
        removeFolderIfExists(out);
    }
    // An existing file is left as it is. Only a missing one is opened and closed again at once, so
    // that success means a file is there.
    if (doesFilepathExist(out)) {
        return QvResult::success();
    }
    std::ofstream file;
    getStream(file, out, std::ios::binary);
    if (!file.is_open()) {
        return QvResult::error("Impossible to open new Ini File");
    }
    file.close();
    return QvResult::success();
}

QvResult qvFileSystem::getHostExeFolderPath(qvUtf8String& out) {
    const std::string executable = qvExecutablePath::current();
    // Accepts 1 to 1023 characters; an empty path and one that is too long give the same error.
    if (executable.empty() || executable.size() >= kExecutablePathBuffer) {
        return QvResult::error("Size too small for Executable path !");
    }
    // "/Applications/Host.app/Contents/MacOS/Host" becomes
    // "/Applications/Host.app/Contents/MacOS", without a trailing slash.
    out = executable.substr(0, executable.rfind('/'));
    return QvResult::success();
}

QvResult qvFileSystem::getCurrentExeDiskPath(qvUtf8String& out) {
    QvResult folder = getHostExeFolderPath(out);
    if (folder.isError) {
        return folder;
    }
    const std::string volumes = "/Volumes/";
    const std::string& text = out.Str();
    // The search starts after "/Volumes/" (9 characters), so it finds the slash that ends the
    // volume name. For "/Volumes/Work/Apps" that is position 13, and out becomes "/Volumes/Work/".
    // An executable outside /Volumes, or directly in the volume's top folder, gives the error.
    const size_t end = text.find('/', volumes.size());
    if (text.compare(0, volumes.size(), volumes) != 0 || end == std::string::npos) {
        return QvResult::error("Impossible to get Disk Path from current Exe Path");
    }
    out = text.substr(0, end + 1);
    return QvResult::success();
}

// Climbs from start, or from the executable's folder when start is null, to the nearest parent
// whose name ends in ".app". The starting path itself is not tested: from
// "/Applications/Host.app/Contents/MacOS" the loop looks at Contents, then stops at Host.app. When
// no parent matches, out is left empty.
QvResult qvFileSystem::getHostFolderPath(qvUtf8String& out, const qvUtf8String* start) {
    qvUtf8String text;
    if (start != nullptr) {
        text = *start;
    } else {
        QvResult folder = getHostExeFolderPath(text);
        if (folder.isError) {
            return folder;
        }
    }
    // Kept for the error message, as text is empty once the loop runs out of parents.
    const qvUtf8String origin = text;
    for (text = getParentFolder(text); text.Size() != 0; text = getParentFolder(text)) {
        if (getFilenameFromPath(text, true).EndsWith(".app")) {
            out = text;
            return QvResult::success();
        }
    }
    out = text;
    return QvResult::error("Impossible to find Root Host Folder from Host Exe Path " + origin.Str());
}

// Tries the fixed location first, then the same tree on the volume that the executable runs from.
// Text is appended to report, so a caller can collect several searches in one.
QvResult qvFileSystem::getMediacoreFolderPath(qvUtf8String& out, qvUtf8String& report) {
    if (doesFilepathExist(kMediaCoreFolder)) {
        report += "MediaCore in the normal location exists.\n";
        out = kMediaCoreFolder;
        return QvResult::success();
    }
    QvResult disk = getCurrentExeDiskPath(out);
    if (disk.isError) {
        return disk;
    }
    out = joined(joined(out, "Library/Application Support/Adobe"), "Common/Plug-ins/7.0/MediaCore");
    if (doesFilepathExist(out)) {
        return QvResult::success();
    }
    report += kMediaCoreMissing;
    report += ".\n";
    return QvResult::error(kMediaCoreMissing);
}

// Finding nothing is still a success: out simply gains no entries and report tells what was seen.
// Neither out nor report is cleared first.
QvResult qvFileSystem::getHostPlugInsFolderPath(std::vector<qvUtf8String>& out, qvUtf8String& report) {
    const qvUtf8String applications = "/Applications";
    if (!doesFilepathExist(applications)) {
        report += "All Applications OSX Path does not exist.\n";
        return QvResult::success();
    }
    std::vector<qvUtf8String> entries;
    readDirectory(applications, entries, false);
    for (const qvUtf8String& entry : entries) {
        if (!isFolderPath(entry)) {
            report += "    - Found non folder location : " + entry.Str() + "\n";
            continue;
        }
        report += "    - Found folder : " + entry.Str() + "\n";
        if (!isHostApplicationFolder(entry)) {
            continue;
        }
        // The bundle is expected to carry the name of its folder: "/Applications/Premiere Pro X"
        // leads to "/Applications/Premiere Pro X/Premiere Pro X.app/Contents/Plug-Ins".
        const qvUtf8String plugIns =
            joined(entry, getFilenameFromPath(entry, false).Str() + ".app/Contents/Plug-Ins");
        if (doesFilepathExist(plugIns)) {
            out.push_back(plugIns);
        } else {
            report += "Application does not have Plug-Ins path in : " + plugIns.Str() + "\n";
        }
    }
    return QvResult::success();
}

// Turns exceptions from the walk into an error result, so callers have one kind of failure to
// handle. On failure total keeps what was added up to then.
QvResult qvFileSystem::getCacheSpaceTaken(uint64_t& total) {
    total = 0;
    try {
        return sumCacheSizes(total);
    } catch (const std::exception& e) {
        return QvResult::error(std::string("Error raised during getCacheSpaceTaken call : ") + e.what());
    } catch (...) {
        return QvResult::error("Unknown Error raised during getCacheSpaceTaken call");
    }
}

QvResult qvFileSystem::getDynamicLibPath(qvUtf8String& out, const qvUtf8String& bundleIdentifier) {
    const std::string executable = qvLoadedBundle::executablePath(bundleIdentifier.Str());
    if (executable.empty()) {
        return QvResult::error("GetDynamicLibPath - Impossible to get MainBundle");
    }
    out = executable;
    return QvResult::success();
}

bool qvFileSystem::extensionIsBraw(const qvUtf8String& path) {
    // Lower-cased first, so "CLIP.BRAW" matches as well.
    return qvUtf8Path(path).Extension().ToLowerCase() == "braw";
}
