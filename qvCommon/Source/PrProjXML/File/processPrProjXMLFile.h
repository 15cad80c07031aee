#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "Utils/QvResult.h"

#include <fstream>
#include <functional>
#include <vector>

// The size of `input` in bytes, the denominator of the progress fraction (0 when unknown); the stream
// is left at its start.
float inputSizeForProgress(std::ifstream& input);

// One pass over a plain project XML: every line is offered to the processors (first claim wins).
// With `output` open the pass rewrites: each kept line, as the callbacks left it, is written followed
// by "\n"; with `output` closed it only reads. `progress` receives the share of the input read so far.
// A read or write failure is an error; closing `output` (and checking that close) is the caller's.
// Exceptions thrown by a callback leave the pass.
QvResult processPrProjXMLFile(std::ifstream& input, float totalSize, std::ofstream& output,
                              std::vector<XML_TAG_PROCESSED>& processors,
                              const std::function<void(float)>& progress);
