#pragma once

#include <cstdint>
#include <map>

// One colour of the kit's table: red, green, blue, alpha.
struct QvColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// The kind of component a colour is for; the numbers are the contract.
enum QV_UI_COMPONENT_TYPE : int {
    QV_UI_BACKGROUND = 0,
    QV_UI_TEXT = 1,
    QV_UI_SEPARATOR = 2,
    QV_UI_ACCENT = 3,
    QV_UI_FILL = 4,
    QV_UI_OUTLINE = 5,
    QV_UI_CAPTION = 6,
    QV_UI_SPARE_7 = 7,
    QV_UI_SPARE_8 = 8,
    QV_UI_TABLE = 9,
    QV_UI_SPARE_10 = 10,
    QV_UI_SPARE_11 = 11,
};

// The interaction state; the table has no entry for state 1.
enum QV_UI_COMPONENT_STATE : int {
    QV_UI_NORMAL = 0,
    QV_UI_UNUSED_STATE = 1,
    QV_UI_HOVER = 2,
    QV_UI_DISABLED = 3,
    QV_UI_PRESSED = 4,
};

// The process-wide colour table of the widget kit, lightened by one luminosity offset.
class QvUIColorManager {
public:
    // The table colour with the offset added to red, green and blue (capped at 255); std::out_of_range
    // for a pair the table does not hold.
    static QvColor GetColor(QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state);
    // Keeps the low byte of level as the offset.
    static void SetGlobalLuminosityLevel(int level);

private:
    static const std::map<QV_UI_COMPONENT_TYPE, std::map<QV_UI_COMPONENT_STATE, QvColor>> s_map;
    static uint8_t s_colorManager;
};
