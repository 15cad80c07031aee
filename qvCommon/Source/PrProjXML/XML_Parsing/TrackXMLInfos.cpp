/*
 * Logging a track leaves its clip and transition items untraced.
 */
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"

void TrackXMLInfos::log() const {}
