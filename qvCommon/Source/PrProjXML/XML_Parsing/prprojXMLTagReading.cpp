/*
 * Guards that stand between the tag readers and the XML tools: a plain substring search decides
 * whether a line concerns a value, and only a hit reaches the extraction call that may write the
 * target.
 */
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

#include "PrProjXML/File/prprojXMLTools.h"

namespace prprojXML {

bool lineHas(const qvUtf8String& line, const char* marker) {
    return line.Str().find(marker) != std::string::npos;
}

void readText(const qvUtf8String& line, const char* open, const char* close, qvUtf8String& out) {
    if (lineHas(line, open))
        prprojXMLTools::checkTagSimpleValue(line, open, close, out);
}

void readInt64(const qvUtf8String& line, const char* open, const char* close, int64_t& out) {
    if (lineHas(line, open))
        prprojXMLTools::checkTagInt64(line, open, close, out);
}

void readBool(const qvUtf8String& line, const char* open, const char* close, bool& out) {
    if (lineHas(line, open))
        prprojXMLTools::checkTagBool(line, open, close, out);
}

qvUtf8String referencedId(const qvUtf8String& line, const char* marker) {
    if (!lineHas(line, marker))
        return qvUtf8String();
    // The cut ends at the closing quote and slash, so the reference must be the element's last
    // attribute.
    return prprojXMLTools::getStringBetween(line, marker, "\"/>");
}

} // namespace prprojXML
