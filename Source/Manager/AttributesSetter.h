#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "Manager/zkAttributes.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstdint>

// Copies processing settings into the SDK's attribute objects, one attribute after the other in a
// fixed order. An attribute the SDK declares read-only is skipped; the first other failure stops the
// walk and is returned. The objects are neither added to nor released.
class AttributesSetter {
public:
    static QvResult fillClipProcessingAttributesFromPrefs(IBlackmagicRawClipProcessingAttributes* attributes,
                                                          const zkClipAttributes& prefs);
    static QvResult
    fillFrameProcessingAttributesFromPrefs(IBlackmagicRawFrameProcessingAttributes* attributes,
                                           const zkFrameAttributes& prefs);

    // Sets one attribute on the clip object when given, else on the frame object; leaves result
    // untouched unless the set failed on a writable attribute.
    template <typename T>
    static void setAttribute(const T& value, const uint32_t& clipAttributeId,
                             const uint32_t& frameAttributeId, const qvUtf8String& name,
                             IBlackmagicRawClipProcessingAttributes* clipAttributes,
                             IBlackmagicRawFrameProcessingAttributes* frameAttributes, QvResult& result);

    // The HRESULT of the last SDK call; readOnly tells whether the attribute cannot be set.
    static HRESULT checkAttributeReadOnly(IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                          IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                          const uint32_t& clipAttributeId, const uint32_t& frameAttributeId,
                                          const qvUtf8String& name, bool& readOnly);
};
