/*
 * Logging an effect does not descend into its parameters or sub-components.
 */
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"

void FilterComponentXMLInfos::log() const {}
