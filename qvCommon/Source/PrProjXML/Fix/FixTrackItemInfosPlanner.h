#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Fix/SetTrackItemInfosAction.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "Utils/QvResult.h"

#include <memory>
#include <set>

// Registers under setTrackItemInfos the clip of every track item whose settings must change, marks
// actions that change nothing successful, and plans the keyframe shifts a moved in point requires.
// Throws std::runtime_error when a filter's sub-component has sub-components of its own.
QvResult getTrackItemInfosToSet(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);

// Adds `shift` to the fixKeyFrames_trackItem action of every keyframed parameter of `component`,
// making the action (in the group of `action`) where the parameter has none yet. `shifted` holds the
// keyframe actions that already carry `action`'s shift: an action of the fix-action file covers every
// keyframed parameter of its track item, and takes the shift once.
void addComponentKeyframeShifts(const FilterComponentXMLInfos& component,
                                const std::shared_ptr<SetTrackItemInfosAction>& action, double shift,
                                std::set<const PrProjAction*>& shifted, FixProject& fix);
