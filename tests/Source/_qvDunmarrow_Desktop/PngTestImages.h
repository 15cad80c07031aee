#pragma once

#include <wx/image.h>
#include <wx/log.h>

#include <cstddef>
#include <string>

namespace dmtest {

// A width x height RGB image of a simple gradient, optionally with a translucent alpha channel.
inline wxImage makeTestImage(int width, int height, bool withAlpha = false) {
    wxImage image(width, height, false);
    unsigned char* data = image.GetData();
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    for (size_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<unsigned char>(100 + i % 50);
    }
    if (withAlpha) {
        image.InitAlpha();
        for (int i = 0; i < width * height; ++i) {
            image.GetAlpha()[i] = 128;
        }
    }
    return image;
}

inline bool savePng(wxImage& image, const std::string& path) {
    // A second PNG handler is refused with a debug message; the first one stays.
    wxLogNull quiet;
    wxImage::AddHandler(new wxPNGHandler);
    return image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

} // namespace dmtest
