/*
 * Supplies the media source's log override, which writes nothing.
 */
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"

void MediaSourceXMLInfos::log() const {}
