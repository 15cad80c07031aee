/*
 * Reads one indexed child reference from a line of text. The index and id are cut out as text
 * first, then the index is parsed separately, so a bad index does not lose the child.
 */
#include "PrProjXML/XML_Parsing/prprojXMLIndexedChild.h"

#include "PrProjXML/File/prprojXMLTools.h"

#include <charconv>
#include <string>

namespace prprojXML {

IndexedChild readIndexedChild(const qvUtf8String& line, const char* refAttribute) {
    const std::string attribute(refAttribute);
    // The index ends where a quote, one blank and the reference attribute follow, so the two
    // attributes must be adjacent and in this order.
    return IndexedChild{prprojXMLTools::getStringBetween(line, "Index=\"", "\" " + attribute),
                        prprojXMLTools::getStringBetween(line, attribute + "=\"", "\"/>")};
}

bool parseChildIndex(const qvUtf8String& indexText, int& out) {
    const std::string& text = indexText.Str();
    size_t pos = text.find_first_not_of(" \t\n\v\f\r");
    if (pos == std::string::npos)
        return false;
    std::string number;
    if (text[pos] == '-' || text[pos] == '+') {
        if (text[pos] == '-')
            number = "-";
        // A plus sign is skipped, not copied, because std::from_chars does not accept one.
        ++pos;
    }
    size_t end = pos;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == pos)
        return false;
    // Text after the digits is ignored: " +12x" yields 12.
    number.append(text, pos, end - pos);
    int value = 0;
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value too large for int fails here and leaves the output unchanged.
    if (error != std::errc() || last != number.data() + number.size())
        return false;
    out = value;
    return true;
}

bool readIndexedChildLine(const qvUtf8String& line, const IndexedChildTexts& texts,
                          const qvUtf8String& ownerId, qvUtf8String& childId, int& index) {
    const IndexedChild child = readIndexedChild(line, texts.refAttribute);
    if (child.indexText.Size() == 0 || child.childId.Size() == 0) {
        texts.log.log(QV_LOG_ERR, texts.missingText, ownerId);
        return false;
    }
    // An unreadable index is logged and stays -1, yet the child is still returned.
    index = -1;
    if (!parseChildIndex(child.indexText, index))
        texts.log.log(QV_LOG_ERR, texts.badIndexText, child.indexText, texts.ownerLabel, ownerId);
    childId = child.childId;
    return true;
}

} // namespace prprojXML
