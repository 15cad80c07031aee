/*
 * Serves get, set, range and list calls for clip and frame attributes from a map copied out of the
 * clip spec. The public methods build a short-lived AttributeCalls over their own object's map, so
 * a set changes that object alone and the shared spec stays as it was. Inside, values are doubles
 * or strings; they become Variants of the attribute's declared type on the way out and are turned
 * back on the way in. Null pointers are refused first, then an injected failure from the spec is
 * returned, and only then is the attribute looked up.
 */
#include "StandinAttributes.h"

#include <sstream>

namespace braw_standin {

namespace {

const char* typeName(BlackmagicRawVariantType type) {
    switch (type) {
    case BlackmagicRawVariantType::U8:
        return "U8";
    case BlackmagicRawVariantType::S16:
        return "S16";
    case BlackmagicRawVariantType::U16:
        return "U16";
    case BlackmagicRawVariantType::S32:
        return "S32";
    case BlackmagicRawVariantType::U32:
        return "U32";
    case BlackmagicRawVariantType::Float32:
        return "Float32";
    case BlackmagicRawVariantType::String:
        return "String";
    default:
        return "Other";
    }
}

// The declared type decides which field is written, not the kind of value held. A string under a
// numeric type gives 0, and a number under String gives an empty string. Integer casts drop the
// fraction, so 5.9 as U16 becomes 5.
void toVariant(BlackmagicRawVariantType type, const AttributeValue& value, Variant* out) {
    VariantInit(out);
    out->type = type;
    const double number = std::holds_alternative<double>(value) ? std::get<double>(value) : 0.0;
    switch (type) {
    case BlackmagicRawVariantType::U16:
        out->u16 = static_cast<uint16_t>(number);
        break;
    case BlackmagicRawVariantType::S16:
        out->s16 = static_cast<int16_t>(number);
        break;
    case BlackmagicRawVariantType::U32:
        out->u32 = static_cast<uint32_t>(number);
        break;
    case BlackmagicRawVariantType::Float32:
        out->f32 = static_cast<float>(number);
        break;
    case BlackmagicRawVariantType::String:
        out->string = BrawStringCreate(
            std::holds_alternative<std::string>(value) ? std::get<std::string>(value).c_str() : "");
        break;
    default:
        break;
    }
}

// Every numeric type handled here fits a double exactly, so nothing is lost before the range and
// list checks. Strings are copied, which makes the result independent of the Variant's lifetime.
AttributeValue fromVariant(const Variant& value) {
    switch (value.type) {
    case BlackmagicRawVariantType::U16:
        return double(value.u16);
    case BlackmagicRawVariantType::S16:
        return double(value.s16);
    case BlackmagicRawVariantType::U32:
        return double(value.u32);
    case BlackmagicRawVariantType::Float32:
        return double(value.f32);
    case BlackmagicRawVariantType::String:
        return std::string(BrawStringGetUtf8(value.string));
    default:
        return 0.0;
    }
}

std::string valueText(const AttributeValue& value) {
    if (std::holds_alternative<std::string>(value))
        return std::get<std::string>(value);
    // Default stream formatting keeps six significant digits: the float 1.998f is recorded as
    // "1.998", and 1234567 as "1.23457e+06". Expected call texts must use the same form.
    std::ostringstream out;
    out << std::get<double>(value);
    return out.str();
}

// Numbers compared as the attribute's own type: a 32-bit float range holds 1.998f, not 1.998.
double asStored(BlackmagicRawVariantType type, double number) {
    // 1.998f widens to about 1.99800003, which is above the double 1.998, so without this step
    // setting the maximum itself would be refused.
    return type == BlackmagicRawVariantType::Float32 ? double(static_cast<float>(number)) : number;
}

// Decides whether a set may store the value. Bounds are inclusive and apply only when both exist
// and are numbers. An attribute with neither a range nor a list takes any value.
bool acceptable(const AttributeSpec& spec, const AttributeValue& value) {
    if (std::holds_alternative<double>(value) && spec.minimum && spec.maximum &&
        std::holds_alternative<double>(*spec.minimum) && std::holds_alternative<double>(*spec.maximum)) {
        const double number = std::get<double>(value);
        if (number < asStored(spec.type, std::get<double>(*spec.minimum)) ||
            number > asStored(spec.type, std::get<double>(*spec.maximum)))
            return false;
    }
    // The list is binding only when there is no minimum. With a range of 100 to 1000 and a list of
    // 100 and 200, a set of 150 passes; without the range it is refused.
    if (spec.list && !spec.minimum) {
        for (const AttributeValue& item : *spec.list) {
            // Direct equality covers strings and exactly stored numbers. The second test covers
            // floats: an item written as 0.1 has to match the widened 0.1f that a Variant
            // delivers.
            if (item == value ||
                (std::holds_alternative<double>(item) && std::holds_alternative<double>(value) &&
                 asStored(spec.type, std::get<double>(item)) == std::get<double>(value)))
                return true;
        }
        return false;
    }
    return true;
}

// The calls shared by the clip and frame attribute objects; `kind` is "Clip" or "Frame".
class AttributeCalls {
public:
    AttributeCalls(const ClipSpec& spec, AttributeMap& attributes, const char* kind)
        : m_spec(spec), m_attributes(attributes), m_kind(kind) {}

    // An attribute that is present but has no value is answered like an unknown one, with
    // E_INVALIDARG.
    HRESULT get(uint32_t attribute, Variant* value) const {
        const std::string call = "Get" + m_kind + "Attribute";
        if (value == nullptr)
            return E_POINTER;
        // The failure is looked up by call name and attribute, so a spec can make one attribute
        // fail while others still answer.
        if (const HRESULT injected = m_spec.failure(call, attribute); injected != S_OK)
            return injected;
        const auto found = m_attributes.find(attribute);
        if (found == m_attributes.end() || !found->second.value)
            return E_INVALIDARG;
        toVariant(found->second.type, *found->second.value, value);
        return S_OK;
    }

    HRESULT set(uint32_t attribute, Variant* value) {
        const std::string call = "Set" + m_kind + "Attribute";
        if (value == nullptr)
            return E_POINTER;
        // Recorded before any refusal, so injected failures, read-only attributes and bad values
        // still leave an entry. Only a null value goes unrecorded.
        Recorder::instance().record(call + " " + fourCCText(attribute) + " " + typeName(value->type) + " " +
                                    valueText(fromVariant(*value)));
        if (const HRESULT injected = m_spec.failure(call, attribute); injected != S_OK)
            return injected;
        const auto found = m_attributes.find(attribute);
        // Unknown and read-only attributes both give E_FAIL, whereas a wrong type or value below
        // gives E_INVALIDARG.
        if (found == m_attributes.end() || found->second.readOnly)
            return E_FAIL;
        const AttributeValue newValue = fromVariant(*value);
        // The type must match exactly, with no conversion: a U16 sent to a U32 attribute is
        // refused even if the number would fit.
        if (value->type != found->second.type || !acceptable(found->second, newValue))
            return E_INVALIDARG;
        // Later gets on the same object return this value, also for an attribute that started
        // without one.
        found->second.value = newValue;
        return S_OK;
    }

    HRESULT range(uint32_t attribute, Variant* minimum, Variant* maximum, bool* readOnly) const {
        const std::string call = "Get" + m_kind + "AttributeRange";
        if (minimum == nullptr || maximum == nullptr || readOnly == nullptr)
            return E_POINTER;
        if (const HRESULT injected = m_spec.failure(call, attribute); injected != S_OK)
            return injected;
        const auto found = m_attributes.find(attribute);
        // Both bounds are required; an attribute with just one is reported as having no range. The
        // outputs are written only after this check, so a failed call leaves them untouched.
        if (found == m_attributes.end() || !found->second.minimum || !found->second.maximum)
            return E_INVALIDARG;
        toVariant(found->second.type, *found->second.minimum, minimum);
        toVariant(found->second.type, *found->second.maximum, maximum);
        *readOnly = found->second.readOnly;
        return S_OK;
    }

    // A list without a target array gives its count only; `write` stores one item of it.
    template <typename Write>
    HRESULT list(const std::string& call, uint32_t attribute, bool fill, uint32_t* count, bool* readOnly,
                 Write write) const {
        // The count is both capacity and result, so it is mandatory, while readOnly may be null.
        if (count == nullptr)
            return E_POINTER;
        if (const HRESULT injected = m_spec.failure(call, attribute); injected != S_OK)
            return injected;
        const auto found = m_attributes.find(attribute);
        if (found == m_attributes.end() || !found->second.list)
            return E_INVALIDARG;
        const std::vector<AttributeValue>& items = *found->second.list;
        // Written before the fill step, so it is already set if that step then returns an injected
        // failure.
        if (readOnly != nullptr)
            *readOnly = found->second.readOnly;
        if (!fill) {
            *count = static_cast<uint32_t>(items.size());
            return S_OK;
        }
        // A separate name for the fill step lets a spec answer the count query and fail only the
        // call that fetches the items, for example through "GetISOListValues".
        if (const HRESULT injected = m_spec.failure(call + "Values", attribute); injected != S_OK)
            return injected;
        // A short array is not an error. With five items, a capacity of 2 writes two and returns
        // 2, and a capacity of 8 writes five and returns 5.
        const uint32_t filled = std::min<uint32_t>(*count, static_cast<uint32_t>(items.size()));
        for (uint32_t i = 0; i < filled; ++i)
            write(i, found->second.type, items[i]);
        *count = filled;
        return S_OK;
    }

    HRESULT variantList(uint32_t attribute, Variant* array, uint32_t* count, bool* readOnly) const {
        return list("Get" + m_kind + "AttributeList", attribute, array != nullptr, count, readOnly,
                    [array](uint32_t i, BlackmagicRawVariantType type, const AttributeValue& value) {
                        toVariant(type, value, &array[i]);
                    });
    }

private:
    // Both are references, so this helper must not outlive the attribute object that creates it
    // for a call.
    const ClipSpec& m_spec;
    AttributeMap& m_attributes;
    // Kept as a std::string because "Get" + m_kind would not compile with a plain char pointer.
    const std::string m_kind;
};

} // namespace

// The map is copied through m_spec because the parameter has already been moved from. This needs
// m_spec to stay declared before m_attributes.
ClipAttributes::ClipAttributes(std::shared_ptr<const ClipSpec> spec)
    : Object("ClipProcessingAttributes", IID_IBlackmagicRawClipProcessingAttributes), m_spec(std::move(spec)),
      m_attributes(m_spec->clipAttributes) {}

HRESULT ClipAttributes::GetClipAttribute(uint32_t attribute, Variant* value) {
    return AttributeCalls(*m_spec, m_attributes, "Clip").get(attribute, value);
}

HRESULT ClipAttributes::SetClipAttribute(uint32_t attribute, Variant* value) {
    return AttributeCalls(*m_spec, m_attributes, "Clip").set(attribute, value);
}

HRESULT ClipAttributes::GetClipAttributeRange(uint32_t attribute, Variant* minimum, Variant* maximum,
                                              bool* readOnly) {
    return AttributeCalls(*m_spec, m_attributes, "Clip").range(attribute, minimum, maximum, readOnly);
}

HRESULT ClipAttributes::GetClipAttributeList(uint32_t attribute, Variant* array, uint32_t* count,
                                             bool* readOnly) {
    return AttributeCalls(*m_spec, m_attributes, "Clip").variantList(attribute, array, count, readOnly);
}

// A clip without a LUT is a success with a null pointer, so callers must check the pointer as well
// as the result. The LUT object shares the spec and can outlive this one.
HRESULT ClipAttributes::GetPost3DLUT(IBlackmagicRawPost3DLUT** lut) {
    if (lut == nullptr)
        return E_POINTER;
    if (const HRESULT injected = m_spec->failure("GetPost3DLUT"); injected != S_OK)
        return injected;
    *lut = m_spec->hasPost3DLUT ? new Post3DLUT(m_spec) : nullptr;
    return S_OK;
}

FrameAttributes::FrameAttributes(std::shared_ptr<const ClipSpec> spec)
    : Object("FrameProcessingAttributes", IID_IBlackmagicRawFrameProcessingAttributes),
      m_spec(std::move(spec)), m_attributes(m_spec->frameAttributes) {}

HRESULT FrameAttributes::GetFrameAttribute(uint32_t attribute, Variant* value) {
    return AttributeCalls(*m_spec, m_attributes, "Frame").get(attribute, value);
}

HRESULT FrameAttributes::SetFrameAttribute(uint32_t attribute, Variant* value) {
    return AttributeCalls(*m_spec, m_attributes, "Frame").set(attribute, value);
}

HRESULT FrameAttributes::GetFrameAttributeRange(uint32_t attribute, Variant* minimum, Variant* maximum,
                                                bool* readOnly) {
    return AttributeCalls(*m_spec, m_attributes, "Frame").range(attribute, minimum, maximum, readOnly);
}

HRESULT FrameAttributes::GetFrameAttributeList(uint32_t attribute, Variant* array, uint32_t* count,
                                               bool* readOnly) {
    return AttributeCalls(*m_spec, m_attributes, "Frame").variantList(attribute, array, count, readOnly);
}

// Reads the list of the ISO attribute but hands out plain integers instead of Variants. Failures
// are injected under "GetISOList", not "GetFrameAttributeList". The list must hold numbers, since
// std::get throws on a string item.
HRESULT FrameAttributes::GetISOList(uint32_t* array, uint32_t* count, bool* readOnly) {
    return AttributeCalls(*m_spec, m_attributes, "Frame")
        .list("GetISOList", brawFrameAttribute::kIso, array != nullptr, count, readOnly,
              [array](uint32_t i, BlackmagicRawVariantType, const AttributeValue& value) {
                  array[i] = static_cast<uint32_t>(std::get<double>(value));
              });
}

Post3DLUT::Post3DLUT(std::shared_ptr<const ClipSpec> spec)
    : Object("Post3DLUT", IID_IBlackmagicRawPost3DLUT), m_spec(std::move(spec)) {}

HRESULT Post3DLUT::GetResourceGPU(void* context, void* commandQueue, uint32_t* type, void** resource) {
    return E_NOTIMPL;
}

// Hands out the table inside the shared spec without copying it. The const_cast only satisfies the
// interface: writing through the pointer would change the table for all users of the spec. It
// stays valid at least as long as this object, which holds the spec.
HRESULT Post3DLUT::GetResourceCPU(void** resource) {
    if (resource == nullptr)
        return E_POINTER;
    *resource = const_cast<float*>(m_spec->lutTable.data());
    return S_OK;
}

} // namespace braw_standin
