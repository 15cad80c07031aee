/*
 * Adds an input and an output file string to an action.
 */
#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

struct ReplaceAction : PrProjAction {
    qvUtf8String inputFile;
    qvUtf8String outputFile;
};
