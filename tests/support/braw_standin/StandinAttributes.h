#pragma once

#include "StandinClipSpec.h"
#include "StandinObject.h"

#include <memory>
#include <vector>

namespace braw_standin {

// A copy of the clip's processing attributes. Every set is recorded as
// "SetClipAttribute <code> <type> <value>"; read-only attributes and values outside their range or
// list are refused.
class ClipAttributes : public Object<IBlackmagicRawClipProcessingAttributes> {
public:
    explicit ClipAttributes(std::shared_ptr<const ClipSpec> spec);

    HRESULT GetClipAttribute(uint32_t attribute, Variant* value) override;
    HRESULT SetClipAttribute(uint32_t attribute, Variant* value) override;
    HRESULT GetClipAttributeRange(uint32_t attribute, Variant* minimum, Variant* maximum,
                                  bool* readOnly) override;
    HRESULT GetClipAttributeList(uint32_t attribute, Variant* array, uint32_t* count,
                                 bool* readOnly) override;
    HRESULT GetPost3DLUT(IBlackmagicRawPost3DLUT** lut) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
    AttributeMap m_attributes;
};

// A copy of a frame's processing attributes; sets are recorded as "SetFrameAttribute ...".
class FrameAttributes : public Object<IBlackmagicRawFrameProcessingAttributes> {
public:
    explicit FrameAttributes(std::shared_ptr<const ClipSpec> spec);

    HRESULT GetFrameAttribute(uint32_t attribute, Variant* value) override;
    HRESULT SetFrameAttribute(uint32_t attribute, Variant* value) override;
    HRESULT GetFrameAttributeRange(uint32_t attribute, Variant* minimum, Variant* maximum,
                                   bool* readOnly) override;
    HRESULT GetFrameAttributeList(uint32_t attribute, Variant* array, uint32_t* count,
                                  bool* readOnly) override;
    HRESULT GetISOList(uint32_t* array, uint32_t* count, bool* readOnly) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
    AttributeMap m_attributes;
};

// The clip's 3D LUT; its CPU resource is the clip's table, which lives as long as the clip.
class Post3DLUT : public Object<IBlackmagicRawPost3DLUT> {
public:
    explicit Post3DLUT(std::shared_ptr<const ClipSpec> spec);

    HRESULT GetResourceGPU(void* context, void* commandQueue, uint32_t* type, void** resource) override;
    HRESULT GetResourceCPU(void** resource) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
};

} // namespace braw_standin
