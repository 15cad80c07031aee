#pragma once

#include "Utils/qvLogging.h"

namespace dmUtils {

// The host files that go into the log zip besides the product's own folders: Premiere Pro's plug-in
// loading logs and its CEP panel log, each under "Premiere Pro/" and its label.
QvLogZipContent getFilesOrFolderToAddInLogZip();

} // namespace dmUtils
