/*
 * Turns metadata entries of a clip into the SDK's Variants. The iterator stands on the first entry
 * from the start, so callers read before they call Next(). GetData checks for an injected failure
 * and then uses fillVariant, which stores a string, a single number or an array of numbers
 * converted from double to the entry's type.
 */
#include "StandinMetadata.h"

#include <cstring>

namespace braw_standin {

namespace {

// The number must fit the target type once its fraction is cut off, since C++ leaves other
// conversions to integers undefined. Types not listed write nothing.
void storeNumber(BlackmagicRawVariantType type, double number, void* target) {
    switch (type) {
    case BlackmagicRawVariantType::U8: {
        const uint8_t value = static_cast<uint8_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case BlackmagicRawVariantType::S16: {
        const int16_t value = static_cast<int16_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case BlackmagicRawVariantType::U16: {
        const uint16_t value = static_cast<uint16_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case BlackmagicRawVariantType::S32: {
        const int32_t value = static_cast<int32_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case BlackmagicRawVariantType::U32: {
        const uint32_t value = static_cast<uint32_t>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    case BlackmagicRawVariantType::Float32: {
        const float value = static_cast<float>(number);
        std::memcpy(target, &value, sizeof(value));
        break;
    }
    default:
        break;
    }
}

// The entry's numbers; an element type that an array cannot hold gets no data.
SafeArray* makeArray(const MetadataSpec& entry) {
    const uint32_t count = static_cast<uint32_t>(entry.numbers.size());
    const uint32_t elementSize = SafeArrayElementSize(entry.type);
    uint8_t* data = nullptr;
    if (elementSize > 0 && count > 0) {
        // Element count times size is computed as size_t, and the trailing parentheses zero the
        // memory. Allocation failure gives null here, not an exception, so the caller can report
        // E_OUTOFMEMORY.
        data = new (std::nothrow) uint8_t[size_t{count} * elementSize]();
        if (data == nullptr)
            return nullptr;
    }
    for (size_t i = 0; data != nullptr && i < count; ++i)
        storeNumber(entry.type, entry.numbers[i], data + i * elementSize);
    SafeArray* array = new (std::nothrow) SafeArray{entry.type, data, 0, count};
    // No array took over the data, so it has to be freed here.
    if (array == nullptr)
        delete[] data;
    return array;
}

} // namespace

// The entries are held by reference, not copied. They must belong to the spec, whose shared
// pointer keeps them alive as long as the iterator.
MetadataIterator::MetadataIterator(std::shared_ptr<const ClipSpec> spec,
                                   const std::vector<MetadataSpec>& entries)
    : Object("MetadataIterator", IID_IBlackmagicRawMetadataIterator), m_spec(std::move(spec)),
      m_entries(entries) {}

// With two entries the first call returns S_OK and the second E_FAIL. The index then stays at 2,
// and GetKey and GetData fail as they do at once for an empty list.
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
    // Initialised before anything is stored, so the Variant's previous content is not released
    // here; callers must clear it first.
    VariantInit(data);
    if (entry.isArray) {
        data->array = makeArray(entry);
        data->type = BlackmagicRawVariantType::SafeArray;
        return data->array != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // A number entry without values is stored as 0, and one with several gives its first.
    data->type = entry.type;
    if (entry.type == BlackmagicRawVariantType::String)
        data->string = BrawStringCreate(entry.text.c_str());
    else
        storeNumber(entry.type, entry.numbers.empty() ? 0.0 : entry.numbers.front(), &data->u8);
    return S_OK;
}

} // namespace braw_standin
