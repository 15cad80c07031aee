/*
 * The file item's log override is empty, so its path is not traced.
 */
#include "PrProjXML/XML_Parsing/FileProjectItemXMLInfos.h"

void FileProjectItemXMLInfos::log() const {}
