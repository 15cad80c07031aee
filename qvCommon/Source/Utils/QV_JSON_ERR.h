#pragma once

#include <cstdint>

// Outcome of reading or writing a JSON file; QV_JSON::getJsonErrMsg gives the texts.
enum QV_JSON_ERR : uint8_t {
    QV_JSON_NO_ERROR = 0,
    QV_JSON_ERROR_SYNTAX = 1,
    QV_JSON_NOT_FOUND = 2,
    QV_JSON_ERROR_READING = 3,
    QV_JSON_ERROR_WRITING = 4,
};
