#include "StandinMetadata.h"

#include <cstring>

namespace braw_standin {

namespace {

void storeNumber(BlackmagicRawVariantType type, double number, void* target) {
    switch (type) {
    case blackmagicRawVariantTypeU8: {
        const uint8_t value = static_cast<uint8_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case blackmagicRawVariantTypeS16: {
        const int16_t value = static_cast<int16_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case blackmagicRawVariantTypeU16: {
        const uint16_t value = static_cast<uint16_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case blackmagicRawVariantTypeS32: {
        const int32_t value = static_cast<int32_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case blackmagicRawVariantTypeU32: {
        const uint32_t value = static_cast<uint32_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case blackmagicRawVariantTypeFloat32: {
        const float value = static_cast<float>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    default:
        break;
    }
}

SafeArray* makeArray(const MetadataSpec& entry) {
    const SafeArrayBound bound{0, static_cast<uint32_t>(entry.numbers.size())};
    const uint32_t elementSize = SafeArrayElementSize(entry.type);
    if (elementSize == 0)
        return new SafeArray{entry.type, 1, nullptr, bound};
    SafeArray* array = SafeArrayCreate(entry.type, 1, &bound);
    for (size_t i = 0; array != nullptr && i < entry.numbers.size(); ++i)
        storeNumber(entry.type, entry.numbers[i], static_cast<uint8_t*>(array->data) + i * elementSize);
    return array;
}

} // namespace

MetadataIterator::MetadataIterator(std::shared_ptr<const ClipSpec> spec,
                                   const std::vector<MetadataSpec>& entries)
    : Object("MetadataIterator", IID_IBlackmagicRawMetadataIterator), m_spec(std::move(spec)),
      m_entries(entries) {}

HRESULT MetadataIterator::Next() {
    if (m_index < m_entries.size())
        ++m_index;
    return m_index < m_entries.size() ? S_OK : E_FAIL;
}

HRESULT MetadataIterator::GetKey(BrawStringRef* key) {
    if (key == nullptr)
        return E_POINTER;
    if (m_index >= m_entries.size())
        return E_FAIL;
    *key = BrawStringCreate(m_entries[m_index].key.c_str());
    return S_OK;
}

HRESULT MetadataIterator::GetData(Variant* data) {
    if (data == nullptr)
        return E_POINTER;
    if (m_index >= m_entries.size())
        return E_FAIL;
    const HRESULT injected = m_spec->failure("GetData:" + m_entries[m_index].key);
    if (injected != S_OK)
        return injected;
    return fillVariant(m_entries[m_index], data);
}

HRESULT MetadataIterator::fillVariant(const MetadataSpec& entry, Variant* data) {
    VariantInit(data);
    if (entry.isArray) {
        data->parray = makeArray(entry);
        data->vt = blackmagicRawVariantTypeSafeArray;
        return data->parray != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    data->vt = entry.type;
    if (entry.type == blackmagicRawVariantTypeString)
        data->bstrVal = BrawStringCreate(entry.text.c_str());
    else
        storeNumber(entry.type, entry.numbers.empty() ? 0.0 : entry.numbers.front(), &data->uiVal8);
    return S_OK;
}

} // namespace braw_standin
