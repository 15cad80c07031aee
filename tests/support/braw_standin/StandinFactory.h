/*
 * Declares the object from which a caller reaches codecs, pipeline and device iterators and clip
 * geometries, together with the C function that creates it under an unmangled name, ready for
 * lookup by that name.
 */
#pragma once

#include "StandinObject.h"

namespace braw_standin {

class Factory : public Object<IBlackmagicRawFactory> {
public:
    Factory();

    HRESULT CreateCodec(IBlackmagicRaw** codec) override;
    HRESULT CreatePipelineIterator(uint32_t interop, IBlackmagicRawPipelineIterator** iterator) override;
    HRESULT CreatePipelineDeviceIterator(uint32_t pipeline, uint32_t interop,
                                         IBlackmagicRawPipelineDeviceIterator** iterator) override;
    HRESULT CreateClipGeometry(IBlackmagicRawClipGeometry** geometry) override;
};

} // namespace braw_standin

// The module's entry point.
extern "C" IBlackmagicRawFactory* DunmarrowBrawCreateFactory();
