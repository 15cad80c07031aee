#pragma once

#include <cstdint>

struct cJSON;

// Readers of a request's members. Keys are case-sensitive; the alternative key is consulted only
// when the primary one is absent.

// A member's two names: `alt` (may be null) is read only when `key` is absent.
struct RequestKey {
    const char* key;
    const char* alt;
};

// The request file's list of requests, and the response file that it may name instead of the argument.
inline constexpr RequestKey kRequestListKey{"TrimRequests", "trims"};
inline constexpr const char* kResponseFileKey = "OutputJsonFile";
// A request's action, its medium and its trimmed copy (written by "trim" actions only).
inline constexpr RequestKey kActionKey{"Action", "action"};
inline constexpr RequestKey kInputFileKey{"InputFile", "in_file"};
inline constexpr RequestKey kOutputFileKey{"OutputFile", "out_file"};

// The member named by `names` in any JSON reader: find(object, name) answers the member or null.
template <typename Object, typename Find>
auto findRequestMember(const Object& object, RequestKey names, Find find) {
    auto member = find(object, names.key);
    if (member == nullptr && names.alt != nullptr) {
        member = find(object, names.alt);
    }
    return member;
}

// The member named key, else the member named alt (when given), else null.
cJSON* Get_cJSON(const cJSON* obj, const char* key, const char* alt = nullptr);
// The member's text; null when absent or not a string.
const char* GetString(const cJSON* obj, const char* key, const char* alt = nullptr);
// Absent: -1. A number: truncated toward zero, saturating at the 64-bit limits. A string of the
// digits 0 to 9 only: its value (saturating); any other string: -1. Other types throw.
int64_t GetInt(const cJSON* obj, const char* key, const char* alt = nullptr);
// Absent: -1.0. A number: its value. Other types, strings included, throw.
double GetDouble(const cJSON* obj, const char* key, const char* alt = nullptr);
