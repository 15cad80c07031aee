/*
 * Gives the audio stream record an empty log override, so it traces nothing.
 */
#include "PrProjXML/XML_Parsing/AudioStreamXMLInfos.h"

void AudioStreamXMLInfos::log() const {}
