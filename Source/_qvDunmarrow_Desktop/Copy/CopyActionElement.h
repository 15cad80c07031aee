#pragma once

#include "Copy/CopyActionUnit.h"

#include <vector>

// One media file of a copy plan with the files that go with it.
struct CopyActionElement {
    CopyActionUnit mainUnit;
    std::vector<CopyActionUnit> dependencies;
    // Only the dependencies marked as proxies are copied; the media file itself is not.
    bool onlyProxy = false;
};
