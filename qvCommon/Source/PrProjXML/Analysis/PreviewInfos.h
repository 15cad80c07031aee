#pragma once

#include "String/qvUtf8String.h"

// One preview file of a sequence.
struct PreviewInfos {
    qvUtf8String path;
};
