/*
 * Adds a single input file string to an action.
 */
#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

struct SubClipFixAction : PrProjAction {
    qvUtf8String inputFile;
};
