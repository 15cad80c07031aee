/*
 * A clip record contributes no lines when it is logged.
 */
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"

void ClipXMLInfos::log() const {}
