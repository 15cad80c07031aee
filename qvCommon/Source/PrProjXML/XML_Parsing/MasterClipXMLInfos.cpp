/*
 * The master clip's log is empty and follows none of its links.
 */
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"

void MasterClipXMLInfos::log() const {}
