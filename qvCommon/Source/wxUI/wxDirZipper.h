#pragma once

#include "String/qvUtf8String.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/string.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <vector>

// Walks one folder tree into a zip: each file under its path relative to the walked folder's parent,
// below zipFolder when one is given.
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

    // Entry helpers shared with the single-file additions of the log zip; each answers whether the
    // zip stream is still sound afterwards.
    static bool PutFolderEntry(wxZipOutputStream& zip, const wxString& entryName, const wxDateTime& time);
    static bool PutFileEntry(wxZipOutputStream& zip, const wxString& entryName, const wxString& filePath,
                             wxFFileInputStream& input);
    // The modification time of a file or folder, or now when it cannot be read.
    static wxDateTime ModificationTime(const wxString& path);
    // Absolute, with "." and ".." and a leading "~" resolved.
    static wxString NormalizedPath(const wxString& path);

private:
    wxZipOutputStream* zipStream;
    wxString zipFolder;
    wxString baseFolder;
    std::vector<std::string> fileFilters;
    std::vector<std::string> folderFilters;
};
