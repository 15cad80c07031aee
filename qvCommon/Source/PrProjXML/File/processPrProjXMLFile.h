#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <vector>

// One pass over a plain project XML, from the start of `input` on: every line is offered to the
// processors (first claim wins). With an `output` the pass rewrites: each kept line, as the callbacks
// left it, is written followed by "\n"; without one it only reads. After each line `bytesRead` receives
// how many bytes of the input the pass has read. A read or write failure is an error; closing `output`
// (and checking that close) is the caller's. Exceptions thrown by a callback leave the pass. A pass
// without an output reads `input` on a thread of its own; the callbacks and `bytesRead` always run on
// the caller's thread, in the order of the lines.
QvResult processPrProjXMLFile(std::istream& input, std::ostream* output,
                              std::vector<XML_TAG_PROCESSED>& processors,
                              const std::function<void(uint64_t)>& bytesRead);
