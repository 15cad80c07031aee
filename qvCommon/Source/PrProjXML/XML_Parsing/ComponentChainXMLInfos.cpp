/*
 * Logging a chain neither traces it nor visits its components.
 */
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"

void ComponentChainXMLInfos::log() const {}
