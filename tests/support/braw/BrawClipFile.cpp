/*
 * Collects edits to the good clip as pairs of JSON pointer and JSON text, and applies them when
 * the clip is written. Each setter returns the object so that calls can be chained, and injected
 * failures are ordinary edits under "/failures/".
 */
#include "support/braw/BrawClipFile.h"

#include "support/FileContent.h"
#include "support/JsonEdits.h"
#include "support/TestData.h"

namespace dmtest {

BrawClipFile& BrawClipFile::set(const std::string& pointer, const std::string& json) {
    m_edits.emplace_back(pointer, json);
    return *this;
}

BrawClipFile& BrawClipFile::fail(const std::string& call, int code) {
    // A call named "Open" with code 5 becomes the pointer "/failures/Open" with the text 5.
    return set("/failures/" + call, std::to_string(code));
}

BrawClipFile BrawClipFile::withDistinctCameraValues() {
    // String values need the raw literals because their quotes are part of the JSON text. The
    // chain ends in a reference to a temporary, which the return by value copies.
    return BrawClipFile()
        .set("/clipAttributes/gamt/value", R"("Rec.2020")")
        .set("/clipAttributes/gace/value", "1")
        .set("/clipAttributes/gama/value", R"("Blackmagic Design Custom")")
        .set("/clipAttributes/tcon/value", "0.7")
        .set("/clipAttributes/tsat/value", "1.35")
        .set("/clipAttributes/tmid/value", "0.45")
        .set("/clipAttributes/thih/value", "0.85")
        .set("/clipAttributes/tsha/value", "1.15")
        .set("/clipAttributes/twit/value", "1.6")
        .set("/clipAttributes/tblk/value", "-0.25")
        .set("/clipAttributes/tvbl/value", "1")
        .set("/clipAttributes/lutm/value", R"("Embedded")")
        .set("/frameAttributes/fiso/value", "1600")
        .set("/frameAttributes/wbkv/value", "4300")
        .set("/frameAttributes/wbtn/value", "37")
        .set("/frameAttributes/expo/value", "-1.25")
        .set("/toneCurves/3", R"({"gamma": "Blackmagic Design Custom", "gen": 5, "contrast": 1.1,)"
                              R"("saturation": 1.7, "midpoint": 0.33, "highlights": 0.6, "shadows": 1.4,)"
                              R"("blackLevel": 0.15, "whiteLevel": 1.8, "videoBlackLevel": 1})");
}

std::string BrawClipFile::write(const std::string& path) const {
    // The edits stay in place, so one object can write several files.
    writeFile(path, editedJsonFile(kGoodBrawClip, m_edits));
    return path;
}

} // namespace dmtest
