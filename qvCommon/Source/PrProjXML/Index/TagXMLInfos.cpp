/*
 * Defines the record base's out-of-line destructor and its single shared log site.
 */
#include "PrProjXML/Index/TagXMLInfos.h"

#include "Utils/QvLogSite.h"

TagXMLInfos::~TagXMLInfos() = default;

const QvLogSite& TagXMLInfos::traceLog() {
    static constexpr QvLogSite site("prprojXML_XMLInfos", "log");
    return site;
}
