#pragma once

#include "Utils/QvLogSite.h"

// The classes split over several files log under their main file's name, whichever part writes the line.

constexpr QvLogSite clipLog(const char* function) {
    return QvLogSite("Clip", function);
}

constexpr QvLogSite managerLog(const char* function) {
    return QvLogSite("Manager", function);
}

constexpr QvLogSite requestLog(const char* function) {
    return QvLogSite("Request", function);
}
