/*
 * Starts a transition at zero ticks with no clip on either side; its log writes nothing.
 */
#include "PrProjXML/XML_Parsing/TransitionTrackItemXMLInfos.h"

TransitionTrackItemXMLInfos::TransitionTrackItemXMLInfos()
    : isAudio(false), start(0), end(0), hasOutgoingClip(false), hasIncomingClip(false) {}

void TransitionTrackItemXMLInfos::log() const {}
