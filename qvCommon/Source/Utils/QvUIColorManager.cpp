/*
 * Looks up an opaque grey by component type and state, then brightens it by one offset shared by
 * the whole process. The table itself stays constant, so a new offset affects only colours fetched
 * afterwards. Colours already handed out are copies and keep their old brightness.
 */
#include "Utils/QvUIColorManager.h"

#include <algorithm>

namespace {

QvColor grey(uint8_t level) {
    return QvColor{level, level, level, 255};
}

// Normal, hover, disabled and pressed greys of one component type.
std::map<QV_UI_COMPONENT_STATE, QvColor> states(uint8_t normal, uint8_t hover, uint8_t disabled,
                                                uint8_t pressed) {
    return {{QV_UI_NORMAL, grey(normal)},
            {QV_UI_HOVER, grey(hover)},
            {QV_UI_DISABLED, grey(disabled)},
            {QV_UI_PRESSED, grey(pressed)}};
}

uint8_t lighten(uint8_t value, uint8_t offset) {
    // The sum is made in int, so 230 + 40 reaches 270 and is capped at 255 instead of wrapping to
    // 14.
    return static_cast<uint8_t>(std::min(255, value + offset));
}

} // namespace

// The background has a normal entry only; asking for its hover colour throws.
const std::map<QV_UI_COMPONENT_TYPE, std::map<QV_UI_COMPONENT_STATE, QvColor>> QvUIColorManager::s_map = {
    {QV_UI_BACKGROUND, {{QV_UI_NORMAL, grey(20)}}}, {QV_UI_TEXT, states(183, 230, 54, 230)},
    {QV_UI_SEPARATOR, states(54, 90, 40, 183)},     {QV_UI_ACCENT, states(130, 183, 54, 230)},
    {QV_UI_FILL, states(14, 8, 14, 183)},           {QV_UI_OUTLINE, states(116, 183, 54, 183)},
    {QV_UI_CAPTION, states(130, 183, 54, 8)},       {QV_UI_SPARE_7, states(90, 116, 54, 200)},
    {QV_UI_SPARE_8, states(183, 200, 90, 230)},     {QV_UI_TABLE, states(26, 40, 26, 200)},
    {QV_UI_SPARE_10, states(130, 200, 90, 200)},    {QV_UI_SPARE_11, states(183, 200, 90, 8)},
};

// Until a level is set, the background's 20 comes out as 40.
uint8_t QvUIColorManager::s_colorManager = 20;

QvColor QvUIColorManager::GetColor(QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
    QvColor color = s_map.at(type).at(state);
    color.r = lighten(color.r, s_colorManager);
    color.g = lighten(color.g, s_colorManager);
    color.b = lighten(color.b, s_colorManager);
    return color;
}

void QvUIColorManager::SetGlobalLuminosityLevel(int level) {
    // Levels outside a byte wrap: 256 becomes 0 and -1 becomes 255.
    s_colorManager = static_cast<uint8_t>(level & 0xFF);
}
