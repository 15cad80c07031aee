#pragma once

#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <map>
#include <unordered_set>

// What the per-sequence build reaches by reference; the collections are built before any sequence.
struct SequenceStepContext {
    ProjectInfosXML& index;
    ProjectInfos& infos;
    QvResult& result;
    const std::unordered_set<qvUtf8String>& multicamSequenceIds;
    const std::map<qvUtf8String, qvUtf8String>& masterClipToProjectItem;
    const std::map<qvUtf8String, qvUtf8String>& mapSequenceIDtoProjectItemID;
};

// Builds the analysis of one sequence: its record, tracks, track items, transitions, effects and
// previews, with the project-item, source and original-audio links of every track item.
void fillSequenceInfos(SequenceStepContext& context, const qvUtf8String& objectUID,
                       SequenceXMLInfos* sequence);
