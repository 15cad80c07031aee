/*
 * Fills, compares and prints the colour settings of a decode. Texts live in fixed char arrays, so
 * the constructors fill them through zkSetText and the comparisons stop at the terminator or the
 * array's end. Equality and toStr follow the same switch: while useClipAndFrameAttributes is off,
 * the clip and frame records are neither compared nor printed.
 */
#include "Manager/zkAttributes.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace {

template <size_t N>
bool sameText(const char (&a)[N], const char (&b)[N]) {
    // Bytes after the terminator do not count, and the bound N keeps the comparison inside both
    // arrays even if a terminator is absent.
    return std::strncmp(a, b, N) == 0;
}

template <size_t N>
qvUtf8String text(const char (&field)[N]) {
    return qvUtf8String::FromFixedUtf8CharArray(field);
}

} // namespace

zkClipAttributes::zkClipAttributes() {
    zkSetText(gamut, "Blackmagic Design");
    zkSetText(gamma, "Blackmagic Design Film");
    zkSetText(lut, "Disabled");
}

bool zkClipAttributes::hasCustomGamma() const {
    // The bound of 64 reaches past the 24 characters of kCustomGamma to its terminator, so a
    // longer name that merely starts with it does not match.
    return std::strncmp(gamma, kCustomGamma, sizeof(gamma)) == 0;
}

zkAttributes::zkAttributes() {
    // The 11 characters and their terminator fill the 12-byte field exactly.
    zkSetText(timecode, "00:00:00:00");
}

bool operator==(const zkGammaControlsValues& a, const zkGammaControlsValues& b) {
    return a.saturation == b.saturation && a.contrast == b.contrast && a.midpoint == b.midpoint &&
           a.highlight == b.highlight && a.shadow == b.shadow && a.whiteLvl == b.whiteLvl &&
           a.blackLvl == b.blackLvl && a.useVideoBlackLvl == b.useVideoBlackLvl;
}

bool operator==(const zkFrameAttributes& a, const zkFrameAttributes& b) {
    return a.iso == b.iso && a.colorTemp == b.colorTemp && a.tint == b.tint && a.exposure == b.exposure;
}

bool operator==(const zkClipAttributes& a, const zkClipAttributes& b) {
    if (a.colorScience != b.colorScience || !sameText(a.gamut, b.gamut) ||
        a.gamutCompressionEnabled != b.gamutCompressionEnabled || !sameText(a.gamma, b.gamma))
        return false;
    // Both gammas are known to be equal here, so asking one operand is enough. With another gamma,
    // differing curves do not make the clips unequal.
    if (a.hasCustomGamma() && !(a.gammaControls == b.gammaControls))
        return false;
    return a.highlightRecovery == b.highlightRecovery && sameText(a.lut, b.lut);
}

bool operator==(const zkAttributes& a, const zkAttributes& b) {
    if (a.useClipAndFrameAttributes != b.useClipAndFrameAttributes)
        return false;
    // The flags are equal at this point, so this one being false means both are.
    if (!a.useClipAndFrameAttributes)
        return true;
    return a.clipAttributes == b.clipAttributes && a.frameAttributes == b.frameAttributes;
}

qvUtf8String zkAttributes::toStr(const zkAttributes& attributes) {
    std::ostringstream out;
    // The classic locale keeps the text independent of the global one: a point for decimals and no
    // digit grouping, so an iso of 12800 prints as 12800.
    out.imbue(std::locale::classic());
    // Together with the precision below, a midpoint of 0.41 prints as 0.410000; flags print as 0
    // or 1.
    out.setf(std::ios::fixed);
    out.precision(6);
    out << "useClipAndFrameAttributes: " << attributes.useClipAndFrameAttributes << "\n";
    if (!attributes.useClipAndFrameAttributes)
        return out.str();
    const zkClipAttributes& clip = attributes.clipAttributes;
    const zkGammaControlsValues& curve = clip.gammaControls;
    const zkFrameAttributes& frame = attributes.frameAttributes;
    out << "--- ClipAttributes ---\n"
        << "Color Science : Version " << clip.colorScience << "\n"
        << "Gamut : " << text(clip.gamut) << "\n"
        << "Gamut Compression Enabled : " << clip.gamutCompressionEnabled << "\n"
        << "Highlight Recovery : " << clip.highlightRecovery << "\n"
        << "LUT Mode : " << text(clip.lut) << "\n"
        << "Gamma : " << text(clip.gamma) << "\n"
        << "GammaControls : \n"
        << "    - Constrast : " << curve.contrast << "\n"
        << "    - Saturation : " << curve.saturation << "\n"
        << "    - Midpoint : " << curve.midpoint << "\n"
        << "    - Highlights : " << curve.highlight << "\n"
        << "    - Shadows : " << curve.shadow << "\n"
        << "    - White Lvl : " << curve.whiteLvl << "\n"
        << "    - Black Lvl : " << curve.blackLvl << "\n"
        << "    - BlackLvlUsed : " << curve.useVideoBlackLvl << "\n"
        << "\n--- FrameAttributes ---\n"
        << "ColorTemp : " << frame.colorTemp << "\n"
        << "Tint : " << frame.tint << "\n"
        << "Exposure : " << frame.exposure << "\n"
        << "Iso : " << frame.iso << "\n";
    return out.str();
}
