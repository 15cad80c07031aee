#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>

// The Adobe host application kinds; this process's own logs use QV_APP_DESKTOP.
enum QV_APP_KIND : uint8_t {
    QV_APP_UNKNOWN = 0,
    QV_APP_PREMIERE_PRO = 1,
    QV_APP_PREMIERE_ELEMENTS = 2,
    QV_APP_AFTER_EFFECTS = 3,
    QV_APP_MEDIA_ENCODER = 4,
    QV_APP_COTTON_WOOD = 5,
    QV_APP_PRELUDE = 6,
    QV_APP_SPEED_GRADE = 7,
    QV_APP_AUDITION = 8,
    QV_APP_CHARACTER_ANIMATOR = 9,
    QV_APP_DESKTOP = 10,
};

// The application on whose behalf something runs, as one byte.
struct QV_APP_ENUM {
    uint8_t kind = QV_APP_UNKNOWN;

    constexpr QV_APP_ENUM() = default;
    constexpr QV_APP_ENUM(uint8_t value) : kind(value) {}

    bool operator==(const QV_APP_ENUM& other) const = default;

    // The display name ("Premiere Pro", "Desktop" ...); a value outside the table in decimal.
    qvUtf8String toString() const;
};
