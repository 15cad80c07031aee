/*
 * Logging a media record leaves its paths and streams untraced.
 */
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"

void MediaXMLInfos::log() const {}
