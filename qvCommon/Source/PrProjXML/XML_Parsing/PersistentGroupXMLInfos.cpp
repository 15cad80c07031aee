/*
 * Logging a group does not visit the track items it links.
 */
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"

void PersistentGroupXMLInfos::log() const {}
