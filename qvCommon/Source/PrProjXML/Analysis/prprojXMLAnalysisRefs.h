#pragma once

#include "PrProjXML/Analysis/EffectInfos.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/prprojXMLLogSites.h"
#include "String/qvUtf8String.h"

#include <functional>
#include <memory>

class ClipXMLInfos;
class FilterComponentXMLInfos;
class MasterClipXMLInfos;
class MediaXMLInfos;
struct ProjectItemInfos;
struct TrackItemInfos;

// Small shared steps of the analysis build: reference tests, project-item keys and links, and its log lines.
namespace prprojXMLAnalysis {

// The target of `ref` when the index accepts the reference, else null; `logIt` asks for the ERR line.
template <typename T>
std::shared_ptr<T> validRef(const ProjectInfosXML& index, const std::weak_ptr<T>& ref, bool logIt) {
    if (!index.isRefValid(std::weak_ptr<TagXMLInfos>(ref), logIt))
        return nullptr;
    return ref.lock();
}

// The analysis key of a clip or file project item: its <ID> when known, else its ObjectUID.
template <typename ProjectItemRecord>
const qvUtf8String& projectItemKey(const ProjectItemRecord& item) {
    return item.prProID.Size() == 0 ? item.id : item.prProID;
}

// The analysis key of the clip project item filed under `objectUID`; `objectUID` itself when that item
// is missing or has no <ID>.
qvUtf8String clipProjectItemKey(const ProjectInfosXML& index, const qvUtf8String& objectUID);

// The clip project item filed under `objectUID`, null when there is none.
std::shared_ptr<ClipProjectItemXMLInfos> findClipProjectItem(const ProjectInfosXML& index,
                                                             const qvUtf8String& objectUID);

// The master clip behind a clip track item, when its sub-clip and master clip references both hold.
std::shared_ptr<MasterClipXMLInfos> masterClipOf(const ProjectInfosXML& index,
                                                 const ClipTrackItemXMLInfos& clipItem);

// The media of a clip's media source; a missing source is silent, a missing media is logged.
std::shared_ptr<MediaXMLInfos> mediaOfClip(const ProjectInfosXML& index, const ClipXMLInfos& clip);

// Makes `projectItem` the project item of `item` and lists `item` among its track items.
void linkProjectItem(const std::shared_ptr<TrackItemInfos>& item,
                     const std::shared_ptr<ProjectItemInfos>& projectItem);

// The effect record of a filter component: its names and filter type, nothing read from its params.
EffectInfos effectInfosOf(const FilterComponentXMLInfos& component);

// Calls `visit` with every clip track item of `sequence` that the index accepts, in group and track order;
// rejected track and item references are logged and skipped, rejected groups only when `logGroups`.
void forEachClipItem(const ProjectInfosXML& index, const SequenceXMLInfos& sequence, bool logGroups,
                     const std::function<void(const ClipTrackItemXMLInfos&)>& visit);
// Calls `visit` with every clip track item on the audio tracks of `sequence` that the index accepts, in
// track order; rejected references are logged and skipped.
void forEachAudioClipItem(const ProjectInfosXML& index, const SequenceXMLInfos& sequence,
                          const std::function<void(const ClipTrackItemXMLInfos&)>& visit);

} // namespace prprojXMLAnalysis
