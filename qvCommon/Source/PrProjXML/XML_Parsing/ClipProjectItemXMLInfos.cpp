/*
 * Logging a project panel clip item writes no trace output.
 */
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"

void ClipProjectItemXMLInfos::log() const {}
