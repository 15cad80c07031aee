/*
 * Logging a sequence does not walk down into its track groups.
 */
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"

void SequenceXMLInfos::log() const {}
