/*
 * Reads typed values out of a cJSON request object. The getters find their member through
 * Get_cJSON and then check its JSON type. An absent member gives null or -1, while a wrong type
 * throws in the numeric getters and gives null in GetString.
 */
#include "fftrim/RequestKeys.h"

#include "fftrim/Exception.h"
#include "fftrim/Messages.h"

#include <cJSON.h>

#include <limits>

namespace {

// 2^63, the first double beyond the int64 range.
constexpr double kInt64Bound = 9223372036854775808.0;

// The limits are tested before the cast, because converting a double outside the int64 range is
// undefined.
int64_t saturatingInt64(double value) {
    if (value >= kInt64Bound) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value <= -kInt64Bound) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

int64_t digitsValue(const char* text) {
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // A sign, space or decimal point ends the reading too, so "-5" gives -1, just as an absent
        // member does.
        if (*c < '0' || *c > '9') {
            return -1;
        }
        const int digit = *c - '0';
        // Tests for overflow before multiplying. Once saturated, the value stays at the maximum,
        // but the loop runs on so that a later non-digit still gives -1.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<int64_t>::max();
        } else {
            value = value * 10 + digit;
        }
    }
    return value;
}

} // namespace

cJSON* Get_cJSON(const cJSON* obj, const char* key, const char* alt) {
    return findRequestMember(obj, RequestKey{key, alt}, cJSON_GetObjectItemCaseSensitive);
}

const char* GetString(const cJSON* obj, const char* key, const char* alt) {
    const cJSON* item = Get_cJSON(obj, key, alt);
    // The text belongs to the JSON tree and is valid only as long as that is.
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

int64_t GetInt(const cJSON* obj, const char* key, const char* alt) {
    const cJSON* item = Get_cJSON(obj, key, alt);
    if (item == nullptr) {
        return -1;
    }
    if (cJSON_IsNumber(item)) {
        // A double holds integers exactly only up to 2^53; a larger value keeps all its digits
        // only when the request gives it as a string.
        return saturatingInt64(item->valuedouble);
    }
    if (cJSON_IsString(item)) {
        return digitsValue(item->valuestring);
    }
    throw Exception("%s/%s is not integer.", key, textOrNull(alt));
}

double GetDouble(const cJSON* obj, const char* key, const char* alt) {
    const cJSON* item = Get_cJSON(obj, key, alt);
    if (item == nullptr) {
        return -1.0;
    }
    if (cJSON_IsNumber(item)) {
        return item->valuedouble;
    }
    throw Exception("%s/%s is not double.", key, textOrNull(alt));
}
