/*
 * The video stream's log override does nothing with its values.
 */
#include "PrProjXML/XML_Parsing/VideoStreamXMLInfos.h"

void VideoStreamXMLInfos::log() const {}
