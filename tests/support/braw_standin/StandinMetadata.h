#pragma once

#include "StandinClipSpec.h"
#include "StandinObject.h"

#include <memory>
#include <vector>

namespace braw_standin {

// Walks one of the clip's metadata lists. "GetData:<key>" in the clip's failure map fails that entry.
class MetadataIterator : public Object<IBlackmagicRawMetadataIterator> {
public:
    MetadataIterator(std::shared_ptr<const ClipSpec> spec, const std::vector<MetadataSpec>& entries);

    HRESULT Next() override;
    HRESULT GetKey(BrawStringRef* key) override;
    HRESULT GetData(Variant* data) override;

    // The Variant of one entry, as GetData and the clip's GetMetadata hand it out.
    static HRESULT fillVariant(const MetadataSpec& entry, Variant* data);

private:
    std::shared_ptr<const ClipSpec> m_spec;
    const std::vector<MetadataSpec>& m_entries;
    size_t m_index = 0;
};

} // namespace braw_standin
