#pragma once

#include "String/qvUtf8String.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/string.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <string>
#include <vector>

// Walks one folder tree into a zip: each regular file under its path relative to the walked folder's
// parent, below zipFolder when one is given. A link is never followed: it is left out with the tree's
// FIFOs, sockets and devices, and named in LeftOut.
class wxDirZipper : public wxDirTraverser {
public:
    // Writes the leading folder entries: zipFolder (dated now) when given, then the walked folder.
    wxDirZipper(const qvUtf8String& folderPath, const qvUtf8String& zipFolder, wxZipOutputStream* zip);
    ~wxDirZipper() override = default;

    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;

    // A regular expression (ECMAScript) on the full path of files (forFiles) or folders to leave out.
    void AddFilter(const char* pattern, bool forFiles);
    // True when path matches one of the chosen filters as a whole; an invalid pattern gives false.
    bool ApplyFilter(const std::string& path, bool forFiles);
    // The entry name of a path inside the walked tree.
    wxString Chop(const wxString& path) const;
    // A line for each link or other entry that is no regular file or folder, left out, in walk order.
    const std::vector<qvUtf8String>& LeftOut() const { return leftOut; }

    // Entry helpers shared with the single-file additions of the log zip; each answers whether the
    // zip stream is still sound afterwards.
    static bool PutFolderEntry(wxZipOutputStream& zip, const wxString& entryName, const wxDateTime& time);
    static bool PutFileEntry(wxZipOutputStream& zip, const wxString& entryName, const wxString& filePath,
                             wxFFileInputStream& input);
    // The modification time of a file or folder, or now when it cannot be read.
    static wxDateTime ModificationTime(const wxString& path);
    // Absolute, with "." and ".." and a leading "~" resolved.
    static wxString NormalizedPath(const wxString& path);
    // Empty when path itself (a link not followed) is of the wanted kind or does not exist; otherwise the
    // text that says why it is left out of the zip, to be followed by the path.
    static qvUtf8String LeftOutReason(const wxString& path, bool wantFolder);
    // The file open for reading when path, not followed if it is a link, is a regular file; else nullptr.
    static std::unique_ptr<wxFFileInputStream> OpenRegularFile(const wxString& path);

private:
    wxZipOutputStream* zipStream;
    wxString zipFolder;
    wxString baseFolder;
    std::vector<std::string> fileFilters;
    std::vector<std::string> folderFilters;
    std::vector<qvUtf8String> leftOut;

    // False, with the reason noted, when path is left out.
    bool Keeps(const wxString& path, bool isFolder);
};
