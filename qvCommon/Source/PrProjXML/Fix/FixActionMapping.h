#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Binds every action of `fix` to the parsed records it names, per kind in `fix.tagToAction`. An action
// whose target is not found, or whose key is empty, stays unbound. Always a success.
QvResult preprocessXmlInfosToActions(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
