#pragma once

#include "PrProjXML/Analysis/TrackItemInfos.h"
#include "PrProjXML/Analysis/prprojXMLSequenceStep.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>

// The sequence whose track items are being tied to what they show.
struct SequenceBeingBuilt {
    SequenceStepContext& context;
    const qvUtf8String& objectUID;
    const SequenceXMLInfos& xml;
};

// Ties a track item to its clip project item (merged clips included) and to the source under it.
void fillTrackItemProjectItemAndSource(const SequenceBeingBuilt& sequence,
                                       const std::shared_ptr<TrackItemInfos>& item,
                                       const SubClipXMLInfos& subClip);

// Ties an audio track item to the medium behind its original sub clip.
void fillTrackItemOriginalAudio(const SequenceBeingBuilt& sequence,
                                const std::shared_ptr<TrackItemInfos>& item,
                                const ClipTrackItemXMLInfos& clipTrackItem);
