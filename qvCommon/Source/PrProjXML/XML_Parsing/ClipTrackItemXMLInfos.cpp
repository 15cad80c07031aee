/*
 * Calling log on a clip track item has no effect.
 */
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"

void ClipTrackItemXMLInfos::log() const {}
