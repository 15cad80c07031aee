/*
 * Logging a sequence source traces neither its sequence nor its boundaries.
 */
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"

void SequenceSourceXMLInfos::log() const {}
