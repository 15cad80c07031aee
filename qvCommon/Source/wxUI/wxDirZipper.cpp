#include "wxUI/wxDirZipper.h"

#include "FileSystem/qvUtf8Path.h"
#include "wxUI/qvWXUtils.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNormalizeFlags =
    wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_SHORTCUT;

bool folderHasEntries(const wxString& path) {
    wxDir dir(path);
    return dir.HasFiles() || dir.HasSubDirs();
}

} // namespace

wxDirZipper::wxDirZipper(const qvUtf8String& folderPath, const qvUtf8String& zipFolder,
                         wxZipOutputStream* zip)
    : zipStream(zip), zipFolder(qvUtf8StringToWxString(zipFolder)) {
    if (!this->zipFolder.empty()) {
        PutFolderEntry(*zipStream, this->zipFolder, wxDateTime::Now());
    }
    baseFolder = NormalizedPath(qvUtf8StringToWxString(qvUtf8Path(folderPath).Parent()));
    const wxString folder = NormalizedPath(qvUtf8StringToWxString(folderPath));
    PutFolderEntry(*zipStream, Chop(folder), ModificationTime(folder));
}

wxDirTraverseResult wxDirZipper::OnFile(const wxString& path) {
    if (!zipStream->IsOk()) {
        return wxDIR_STOP;
    }
    if (ApplyFilter(path.utf8_string(), true) || !Keeps(path, false)) {
        return wxDIR_CONTINUE;
    }
    const std::unique_ptr<wxFFileInputStream> input = OpenRegularFile(path);
    if (!input) {
        return wxDIR_CONTINUE;
    }
    // A zip that can no longer be written gains nothing from the rest of the walk.
    return PutFileEntry(*zipStream, Chop(path), path, *input) ? wxDIR_CONTINUE : wxDIR_STOP;
}

wxDirTraverseResult wxDirZipper::OnDir(const wxString& path) {
    // The walk would open a linked folder and go on inside it.
    if (!Keeps(path, true)) {
        return wxDIR_IGNORE;
    }
    if (!wxDir(path).IsOpened()) {
        return wxDIR_CONTINUE;
    }
    if (ApplyFilter(path.utf8_string(), false)) {
        return wxDIR_IGNORE;
    }
    if (folderHasEntries(path) && !PutFolderEntry(*zipStream, Chop(path), ModificationTime(path))) {
        return wxDIR_STOP;
    }
    return wxDIR_CONTINUE;
}

void wxDirZipper::AddFilter(const char* pattern, bool forFiles) {
    (forFiles ? fileFilters : folderFilters).emplace_back(pattern);
}

bool wxDirZipper::ApplyFilter(const std::string& path, bool forFiles) {
    for (const std::string& pattern : forFiles ? fileFilters : folderFilters) {
        try {
            if (std::regex_match(path, std::regex(pattern))) {
                return true;
            }
        } catch (const std::regex_error&) {
            return false;
        }
    }
    return false;
}

wxString wxDirZipper::Chop(const wxString& path) const {
    wxString name = NormalizedPath(path);
    // Only the leading base folder goes: the same text deeper in the path is part of the name.
    if (!baseFolder.empty() && name.StartsWith(baseFolder)) {
        name.erase(0, baseFolder.length());
    }
    while (name.StartsWith("/")) {
        name.erase(0, 1);
    }
    return zipFolder.empty() ? name : zipFolder + "/" + name;
}

bool wxDirZipper::PutFolderEntry(wxZipOutputStream& zip, const wxString& entryName, const wxDateTime& time) {
    return zip.IsOk() && zip.PutNextDirEntry(entryName, time) && zip.IsOk();
}

bool wxDirZipper::PutFileEntry(wxZipOutputStream& zip, const wxString& entryName, const wxString& filePath,
                               wxFFileInputStream& input) {
    if (!zip.IsOk() || !zip.PutNextEntry(entryName, ModificationTime(filePath))) {
        return false;
    }
    zip.Write(input);
    return zip.IsOk();
}

qvUtf8String wxDirZipper::LeftOutReason(const wxString& path, bool wantFolder) {
    struct stat info {};
    if (lstat(path.utf8_string().c_str(), &info) != 0) {
        return qvUtf8String();
    }
    if (S_ISLNK(info.st_mode)) {
        return "Link left out of LogZip, not followed : ";
    }
    if (wantFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) {
        return qvUtf8String();
    }
    return wantFolder ? "Not a folder, left out of LogZip : " : "Not a regular file, left out of LogZip : ";
}

std::unique_ptr<wxFFileInputStream> wxDirZipper::OpenRegularFile(const wxString& path) {
    // Not blocking: a FIFO put in the file's place meanwhile must not wait for a writer.
    const int fd = open(path.utf8_string().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<wxFFileInputStream>(file);
}

bool wxDirZipper::Keeps(const wxString& path, bool isFolder) {
    const qvUtf8String reason = LeftOutReason(path, isFolder);
    if (reason.Size() != 0) {
        leftOut.push_back(reason + path.utf8_string());
    }
    return reason.Size() == 0;
}

wxDateTime wxDirZipper::ModificationTime(const wxString& path) {
    const time_t modified = wxFileModificationTime(path);
    return modified == static_cast<time_t>(-1) ? wxDateTime::Now() : wxDateTime(modified);
}

wxString wxDirZipper::NormalizedPath(const wxString& path) {
    wxFileName name(path);
    name.Normalize(kNormalizeFlags);
    return name.GetFullPath();
}
