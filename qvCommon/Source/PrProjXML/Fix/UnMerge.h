#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>
#include <vector>

// Turns merged clips back into plain clips during the rewrite.

// Expands a requested "unMergeClipsAll" into one unMergeClips action per merged clip. Always a success.
QvResult UnMerge_fromGlobalToIndividualActions(std::shared_ptr<ProjectInfosXML> project, FixProject& fix);
// Registers the sequence, master clips and subclips each bound unMergeClips action edits, and the names
// they get back. Always a success.
QvResult UnMerge_fillActions(std::shared_ptr<ProjectInfosXML> project, FixProject& fix);
// Appends the Sequence, MasterClip and SubClip processors when un-merging is asked for. Always a success.
QvResult UnMerge_addProcessActionsToList(std::shared_ptr<ProjectInfosXML> project, FixProject& fix,
                                         std::vector<XML_TAG_PROCESSED>& list);
