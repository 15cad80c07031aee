#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

class MediaXMLInfos;

// One <PreviewMediaSerializer>: a rendered preview medium and the stretch it covers.
class PreviewsMediaSerializerXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    std::weak_ptr<MediaXMLInfos> media;
    int64_t start = -1;
    int64_t end = -1;
};
