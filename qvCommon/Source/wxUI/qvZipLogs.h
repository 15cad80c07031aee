#pragma once

#include "String/qvUtf8String.h"

#include <wx/zipstrm.h>

#include <vector>

// Only regular files go into the log zip: a link is never followed (it would put files from elsewhere
// into what is sent to support), and FIFOs, sockets and devices are no logs. Each one left out gets a
// line in leftOut, for the log once the log file is free.

// Adds one regular file under zipFolder (its own name at the zip's root when zipFolder is empty),
// preceded by a folder entry for zipFolder. True when the file exists but its entry could not be written.
bool addFileInZipRoot(wxZipOutputStream& zip, const qvUtf8String& filePath, const qvUtf8String& zipFolder,
                      std::vector<qvUtf8String>* leftOut = nullptr);

// Adds one folder tree under zipFolder, leaving out ".zip" files and "Final_Zip_To_Send" folders.
// True when the folder does not exist, is a link or cannot be opened.
bool addFolderInZipRoot(wxZipOutputStream& zip, const qvUtf8String& folderPath, const qvUtf8String& zipFolder,
                        std::vector<qvUtf8String>* leftOut = nullptr);
