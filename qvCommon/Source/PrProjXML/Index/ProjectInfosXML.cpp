/*
 * Answers whether links and ids of the parsed project can be used, and dumps its maps for tracing.
 * A record can exist before its own element is read, because the first mention of an id creates
 * it, so validity depends on the initialised flag as well as on the pointer. Failed checks return
 * false and log only on request.
 */
#include "PrProjXML/Index/ProjectInfosXML.h"

#include "PrProjXML/prprojXMLLogSites.h"
#include "Utils/qvLogging.h"

#include <array>

using prprojXMLAnalysis::analysisLog;

bool ProjectInfosXML::isRefValid(std::weak_ptr<TagXMLInfos> ref, bool logIt) const {
    // Locking keeps the target alive until its id has been logged.
    const std::shared_ptr<TagXMLInfos> target = ref.lock();
    if (target && target->initialised)
        return true;
    // The level is tested first, so no message is put together when errors are not logged.
    if (!logIt || !g_logger.isLoggingActivated(QV_LOG_ERR))
        return false;
    // A live but unread target can still give its id; an expired or unset reference has none to
    // show.
    if (target)
        analysisLog("isRefValid").log(QV_LOG_ERR, "Reference not Initialized : ", target->id);
    else
        analysisLog("isRefValid").log(QV_LOG_ERR, "Reference not valid ! Ref Never Set and expired");
    return false;
}

bool ProjectInfosXML::isIdInMap(const TagXMLInfosMap& map, const qvUtf8String& id,
                                const qvUtf8String& mapName, bool logIt) const {
    // An empty id is a plain false without a log line, even when logging was asked for.
    if (id.Size() == 0)
        return false;
    if (map.count(id) != 0)
        return true;
    if (logIt && g_logger.isLoggingActivated(QV_LOG_ERR))
        analysisLog("isIdInMap").log(QV_LOG_ERR, " Map ", mapName, " does not contain id : ", id);
    return false;
}

void ProjectInfosXML::log() const {
    // Holds pointers, so no map is copied. The size is fixed at 16 and must grow with the list
    // when another map is to be dumped.
    const std::array<std::pair<const char*, const TagXMLInfosMap*>, 16> dumped = {{
        {"clipProjectItemsInfos", &clipProjectItemsInfos},
        {"masterClipsInfos", &masterClipsInfos},
        {"clipsInfos", &clipsInfos},
        {"mediaSourcesInfos", &mediaSourcesInfos},
        {"mediasInfos", &mediasInfos},
        {"componentChainInfos", &componentChainInfos},
        {"filterComponentInfos", &filterComponentInfos},
        {"binProjectItemsInfos", &binProjectItemsInfos},
        {"sequencesInfos", &sequencesInfos},
        {"trackGroupsInfos", &trackGroupsInfos},
        {"trackInfos", &trackInfos},
        {"transitionTrackItemInfos", &transitionTrackItemInfos},
        {"clipTrackItemInfos", &clipTrackItemInfos},
        {"subClipInfos", &subClipInfos},
        {"videoStreamInfos", &videoStreamInfos},
        {"audioStreamInfos", &audioStreamInfos},
    }};
    for (const auto& [name, map] : dumped)
        logXMLTagInfos(name, *map);
}

void ProjectInfosXML::logXMLTagInfos(const qvUtf8String& mapName, const TagXMLInfosMap& map) const {
    const bool trace = g_logger.isLoggingActivated(QV_LOG_TRACE);
    if (trace) {
        analysisLog("logXMLTagInfos").log(QV_LOG_TRACE, "");
        analysisLog("logXMLTagInfos").log(QV_LOG_TRACE, "Map : ", mapName);
    }
    for (const auto& [key, record] : map) {
        if (trace)
            analysisLog("logXMLTagInfos").log(QV_LOG_TRACE, "  - ", key, " : ");
        // Called whether or not tracing is on; what gets written then is up to the record's own
        // log.
        if (record)
            record->log();
    }
}

qvUtf8String ProjectInfosXML::getAudioTrackTypeFromIntType(int channelType) {
    static const std::array<const char*, 4> names = {"AUDIO_MONO", "AUDIO_STEREO", "AUDIO_5.1",
                                                     "AUDIO_ADAPTATIVE"};
    // The range is tested while the value is still signed: -1 would turn into a huge index after
    // the cast, and 4 is already one past the last name.
    if (channelType < 0 || channelType >= static_cast<int>(names.size()))
        return "AUDIO_UNKNOWN";
    return names[static_cast<size_t>(channelType)];
}
