/*
 * Logging a track group traces neither its tracks nor its previews.
 */
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"

void TrackGroupXMLInfos::log() const {}
