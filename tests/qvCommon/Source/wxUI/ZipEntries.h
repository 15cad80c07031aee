/*
 * Walks a zip archive from front to back and returns the name, text and time of its entries as
 * plain values, so a test can compare them without keeping the archive open. The name listing does
 * the same full read and drops the rest.
 */
#pragma once

#include <wx/datetime.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <string>
#include <vector>

namespace dmtest {

struct ZipEntryInfo {
    std::string name; // folders end with "/"
    std::string content;
    wxDateTime time;
};

// Every entry of a zip file, in archive order; empty when the file is not a readable zip.
inline std::vector<ZipEntryInfo> readZipEntries(const std::string& zipPath) {
    std::vector<ZipEntryInfo> entries;
    wxFFileInputStream file(wxString::FromUTF8(zipPath), "rb");
    if (!file.IsOk()) {
        return entries;
    }
    wxZipInputStream zip(file, wxConvUTF8);
    // GetNextEntry hands over ownership and returns null after the last entry, which ends the
    // loop. Content must be read before moving on, because the stream stands at the current entry.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry())) {
        ZipEntryInfo info;
        info.name = entry->GetInternalName().utf8_string();
        // wxWidgets gives a folder's internal name without its slash, so "a/b" becomes "a/b/"
        // here.
        if (entry->IsDir() && (info.name.empty() || info.name.back() != '/')) {
            info.name += "/";
        }
        info.time = entry->GetDateTime();
        wxStringOutputStream content;
        zip.Read(content);
        info.content = content.GetString().utf8_string();
        entries.push_back(info);
    }
    return entries;
}

inline std::vector<std::string> zipEntryNames(const std::string& zipPath) {
    std::vector<std::string> names;
    for (const ZipEntryInfo& entry : readZipEntries(zipPath)) {
        names.push_back(entry.name);
    }
    return names;
}

} // namespace dmtest
