#pragma once

#include <string>

struct cJSON;

// The engine's JSON text in and out.

// The document of a request file. Throws Exception "Failed to parse input JSON. Error: ..." when the text
// holds a NUL byte (a path cut there would name another file) or a string with a raw control character,
// does not parse (cJSON also refuses more than 1000 nested arrays and objects), or holds a number beyond
// the double range.
cJSON* ParseRequestText(const std::string& text);
// Makes every key and string of the tree valid UTF-8 before it is printed: each byte that is not part of
// a well-formed sequence becomes U+FFFD, with a warning naming the field.
void RepairUtf8(cJSON* root);
