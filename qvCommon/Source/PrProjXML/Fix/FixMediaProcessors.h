#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "PrProjXML/Fix/FixProject.h"

// Second-pass fix processors for media paths, subclip boundaries and production references. Each makes
// the callback of one XML_TAG_PROCESSED row; the callback keeps a reference to `fix`, which must outlive it.
XML_TAG_PROCESSED::Callback fixMediaTag(FixProject& fix);
XML_TAG_PROCESSED::Callback fixFileProjectItemTag(FixProject& fix);
XML_TAG_PROCESSED::Callback fixSourceTag(FixProject& fix);
XML_TAG_PROCESSED::Callback fixClipProjectItemTag(FixProject& fix);
XML_TAG_PROCESSED::Callback fixMasterClipTag(FixProject& fix);
