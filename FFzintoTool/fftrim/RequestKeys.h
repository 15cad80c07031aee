#pragma once

#include <cstdint>

struct cJSON;

// Readers of a request's members. Keys are case-sensitive; the alternative key is consulted only
// when the primary one is absent.

// The member named key, else the member named alt (when given), else null.
cJSON* Get_cJSON(const cJSON* obj, const char* key, const char* alt = nullptr);
// The member's text; null when absent or not a string.
const char* GetString(const cJSON* obj, const char* key, const char* alt = nullptr);
// Absent: -1. A number: truncated toward zero, saturating at the 64-bit limits. A string of the
// digits 0 to 9 only: its value (saturating); any other string: -1. Other types throw.
int64_t GetInt(const cJSON* obj, const char* key, const char* alt = nullptr);
// Absent: -1.0. A number: its value. Other types, strings included, throw.
double GetDouble(const cJSON* obj, const char* key, const char* alt = nullptr);
