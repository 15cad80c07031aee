#pragma once

#include <cstdint>
#include <string>

struct AVDictionary;

// The bext chunk of a broadcast WAV as FFmpeg carries it: its reader renames four fields (description to
// "comment", originator to "encoded_by", origination date to "date", origination time to "creation_time")
// and its writer reads them back only under their bext names and only when asked ("write_bext").
namespace BroadcastWave {

// The metadata was read from a bext chunk.
bool hasBext(const AVDictionary* metadata);
// Sets the renamed fields of from in to under their bext names.
void restoreBextNames(const AVDictionary* from, AVDictionary** to);
// A time reference (samples since midnight) moved on by samples; the value unchanged when it is not a
// decimal count.
std::string shiftedTimeReference(const char* value, int64_t samples);

} // namespace BroadcastWave
