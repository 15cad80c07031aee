#pragma once

#include "String/qvUtf8String.h"

#include <wx/zipstrm.h>

// Adds one file under zipFolder (its own name at the zip's root when zipFolder is empty), preceded by
// a folder entry for zipFolder. True when the file exists but its entry could not be written.
bool addFileInZipRoot(wxZipOutputStream& zip, const qvUtf8String& filePath, const qvUtf8String& zipFolder);

// Adds one folder tree under zipFolder, leaving out ".zip" files and "Final_Zip_To_Send" folders.
// True when the folder does not exist or cannot be opened.
bool addFolderInZipRoot(wxZipOutputStream& zip, const qvUtf8String& folderPath,
                        const qvUtf8String& zipFolder);
