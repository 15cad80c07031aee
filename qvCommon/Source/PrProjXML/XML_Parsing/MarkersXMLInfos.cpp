/*
 * Logging the list does not log the markers it refers to.
 */
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"

void MarkersXMLInfos::log() const {}
