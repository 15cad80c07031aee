/*
 * Decides whether two PNG files show the same picture within a small tolerance. Both are loaded
 * through wxImage, then layoutMismatch compares size, alpha and depth, and only images that agree
 * there go on to the byte-by-byte pass. The first obstacle found ends the comparison and becomes
 * the details text.
 */
#include "dmPngComparison.h"

#include "FileSystem/qvUtf8Path.h"
#include "wxUI/qvWXUtils.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <string>

namespace {

qvUtf8String versusText(const char* label, long first, long second) {
    return qvUtf8String(label) + std::to_string(first) + " VS " + std::to_string(second);
}

// The first check that tells the two loaded images apart, or an empty text.
qvUtf8String layoutMismatch(const wxImage& img1, const wxImage& img2) {
    // Size comes first and matters most: equal width and height mean that both RGB buffers have
    // the same length, without which the byte pass would read past the shorter one.
    if (img1.GetWidth() != img2.GetWidth()) {
        return versusText("Not Same Width : ", img1.GetWidth(), img2.GetWidth());
    }
    if (img1.GetHeight() != img2.GetHeight()) {
        return versusText("Not Same Height : ", img1.GetHeight(), img2.GetHeight());
    }
    if (img1.HasAlpha() != img2.HasAlpha()) {
        return versusText("Not Same Alpha : ", img1.HasAlpha() ? 1 : 0, img2.HasAlpha() ? 1 : 0);
    }
    // GetOptionInt gives 0 for an option that is not set, so two images without a recorded depth
    // count as equal.
    const int depth1 = img1.GetOptionInt(wxIMAGE_OPTION_PNG_BITDEPTH);
    const int depth2 = img2.GetOptionInt(wxIMAGE_OPTION_PNG_BITDEPTH);
    if (depth1 != depth2) {
        return versusText("Not Same Img Depth : ", depth1, depth2);
    }
    return qvUtf8String();
}

qvUtf8String differenceText(const RgbDifference& diff, size_t byteCount) {
    // The figures count colour bytes: two 2x2 images with one pixel changed in all three channels
    // give "3/12".
    return qvUtf8String("Pixels are different : ") + std::to_string(diff.differingBytes) + "/" +
           std::to_string(byteCount) + " pixels with max diff : " + std::to_string(diff.maxDiff) +
           " at index " + std::to_string(diff.maxDiffIndex);
}

// A FIFO would hold the load forever; only a regular file is a snapshot.
bool loadPng(wxImage& image, const qvUtf8String& path) {
    return qvUtf8Path::IsFile(path) && image.LoadFile(qvUtf8StringToWxString(path), wxBITMAP_TYPE_PNG, -1);
}

// Releases wx's global state, unless an application object owns the library.
void cleanUpImageLibrary() {
    if (wxTheApp == nullptr) {
        wxEntryCleanup();
    }
}

} // namespace

RgbDifference compareRgbBytes(const unsigned char* first, const unsigned char* second, size_t byteCount) {
    RgbDifference diff;
    for (size_t i = 0; i < byteCount; ++i) {
        if (first[i] == second[i]) {
            continue;
        }
        ++diff.differingBytes;
        // Widened to int first, so that 3 against 250 gives 247 rather than wrapping around.
        const int delta = std::abs(static_cast<int>(first[i]) - static_cast<int>(second[i]));
        // Strictly greater, so a tie keeps the earlier index: 10 20 30 against 10 24 26 gives two
        // differing bytes, maxDiff 4 and index 1.
        if (delta > diff.maxDiff) {
            diff.maxDiff = delta;
            diff.maxDiffIndex = i;
        }
    }
    return diff;
}

bool compareImagesPng(const qvUtf8String& path1, const qvUtf8String& path2, qvUtf8String& details) {
    // wx reports load failures through its own log; the details text says it instead.
    wxLogNull silenceWx;
    // wxImage takes ownership and discards a handler whose name it already has, so calling this
    // for each pair does not pile them up.
    wxImage::AddHandler(new wxPNGHandler);

    wxImage img1;
    if (!loadPng(img1, path1)) {
        details = qvUtf8String("Impossible to load img1 at ") + path1;
        return false;
    }
    wxImage img2;
    if (!loadPng(img2, path2)) {
        details = qvUtf8String("Impossible to load img2 at ") + path2;
        img1.Destroy();
        return false;
    }
    const qvUtf8String mismatch = layoutMismatch(img1, img2);
    if (!mismatch.Str().empty()) {
        details = mismatch;
        return false;
    }

    // wxImage keeps three bytes per pixel here and alpha in a separate buffer, so alpha values are
    // not compared. The casts come before the product because 30000 x 30000 x 3 would overflow an
    // int.
    const size_t byteCount = static_cast<size_t>(img1.GetWidth()) * static_cast<size_t>(img1.GetHeight()) * 3;
    const RgbDifference diff = compareRgbBytes(img1.GetData(), img2.GetData(), byteCount);
    if (diff.maxDiff > 0) {
        details = differenceText(diff, byteCount);
    }
    img1.Destroy();
    img2.Destroy();
    cleanUpImageLibrary();
    // A largest difference of 5 still passes and 6 does not, however many bytes differ.
    return diff.maxDiff < kPngSameMaxDiff;
}
