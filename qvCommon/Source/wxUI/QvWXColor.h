#pragma once

#include "Utils/QvUIColorManager.h"

#include <wx/colour.h>

// A colour of the kit's table as wxWidgets draws it.
class QvWXColor : public wxColour {
public:
    QvWXColor() = default;
    explicit QvWXColor(const QvColor& color) { InitRGBA(color.r, color.g, color.b, color.a); }
    virtual ~QvWXColor() = default;

    // The table colour of the pair (QvUIColorManager::GetColor).
    static QvWXColor FromTable(QV_UI_COMPONENT_TYPE type, QV_UI_COMPONENT_STATE state) {
        return QvWXColor(QvUIColorManager::GetColor(type, state));
    }
};
