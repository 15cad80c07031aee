#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"

#include <memory>
#include <vector>

// The second-pass processors for the action kinds and global actions that `fix` holds, in precedence
// order (the first processor that claims a line keeps it). Built before the first pass: the conditions
// already cover the actions the planners add later. The callbacks refer to `fix`, which must outlive
// the list.
std::vector<XML_TAG_PROCESSED> buildFixProcessorList(std::shared_ptr<ProjectInfosXML> project,
                                                     FixProject& fix);
