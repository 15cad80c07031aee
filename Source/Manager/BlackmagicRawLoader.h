#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "String/qvBSTR.h"

// Where a framework folder keeps the SDK's library.
inline constexpr const char* kBlackmagicRawLibraryInFolder =
    "BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI";

// Loads "<folder>BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI" (the folder ends with '/') and
// asks it for a new factory; null when the folder holds no library that loads safely (a regular file that
// a child process could load) with the entry point.
// A loaded library stays loaded for the life of the process: its objects may outlive any caller.
IBlackmagicRawFactory* CreateBlackmagicRawFactoryInstanceFromPath(const qvBSTR& folder);
