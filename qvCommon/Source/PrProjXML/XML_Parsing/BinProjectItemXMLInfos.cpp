/*
 * Logging a bin record does nothing; its child map is not traced.
 */
#include "PrProjXML/XML_Parsing/BinProjectItemXMLInfos.h"

void BinProjectItemXMLInfos::log() const {}
