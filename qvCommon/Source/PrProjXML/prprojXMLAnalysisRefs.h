#pragma once

#include "PrProjXML/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/qvLogging.h"

#include <functional>
#include <memory>

// Small shared steps of the analysis build: reference tests, project-item keys and its log lines.
namespace prprojXMLAnalysis {

// The target of `ref` when the index accepts the reference, else null; `logIt` asks for the ERR line.
template <typename T>
std::shared_ptr<T> validRef(const ProjectInfosXML& index, const std::weak_ptr<T>& ref, bool logIt) {
    if (!index.isRefValid(std::weak_ptr<TagXMLInfos>(ref), logIt))
        return nullptr;
    return ref.lock();
}

// The analysis key of a clip project item: its <ID> when known, else its ObjectUID.
const qvUtf8String& clipProjectItemKey(const ClipProjectItemXMLInfos& item);

// The clip project item filed under `objectUID`, null when there is none.
std::shared_ptr<ClipProjectItemXMLInfos> findClipProjectItem(const ProjectInfosXML& index,
                                                             const qvUtf8String& objectUID);

// Calls `visit` with every clip track item on the audio tracks of `sequence` that the index accepts, in
// track order; rejected references are logged and skipped.
void forEachAudioClipItem(const ProjectInfosXML& index, const SequenceXMLInfos& sequence,
                          const std::function<void(const ClipTrackItemXMLInfos&)>& visit);

// The analysis lines keep the source name the log readers know, whichever file writes them.
void logAnalysis(QV_LOG_LVL level, const qvUtf8String& message, const char* function = "operator()");

} // namespace prprojXMLAnalysis
