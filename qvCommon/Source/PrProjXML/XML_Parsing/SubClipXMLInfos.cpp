/*
 * A sub clip writes nothing when its log is called.
 */
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"

void SubClipXMLInfos::log() const {}
