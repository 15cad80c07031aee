/*
 * The preview record's log override has an empty body.
 */
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"

void PreviewsMediaSerializerXMLInfos::log() const {}
