#pragma once

#include <cstdint>
#include <string>

struct AVDictionary;

// The bext chunk of a broadcast WAV. FFmpeg carries it as metadata: its reader renames four fields
// (description to "comment", originator to "encoded_by", origination date to "date", origination time to
// "creation_time") and its writer reads them back only under their bext names, only when asked
// ("write_bext"), and always as version 1 without loudness values. The chunk itself is therefore copied
// from the input file into the written one.
namespace BroadcastWave {

// The metadata was read from a bext chunk.
bool hasBext(const AVDictionary* metadata);
// Sets the renamed fields of from in to under their bext names.
void restoreBextNames(const AVDictionary* from, AVDictionary** to);
// A time reference (samples since midnight) moved on by samples; the value unchanged when it is not a
// decimal count.
std::string shiftedTimeReference(const char* value, int64_t samples);

// The body of the bext chunk of the WAVE file at path; empty when the file has no whole chunk holding the
// fixed fields up to the coding history.
std::string readChunk(const char* path);
// The chunk body with its time reference moved on by samples.
std::string withTimeReferenceMoved(std::string body, int64_t samples);
// Sets the coding history in the metadata FFmpeg's writer writes the bext chunk from so that its chunk has
// a body of bodySize bytes (at least the fixed fields): the writer writes the history and a NUL after them.
void reserveChunk(size_t bodySize, AVDictionary** metadata);
// Puts body in place of the body of the bext chunk of the WAVE file at path (RIFF, or RF64 or BW64 with
// the form's size in its ds64 chunk), moving what follows it and correcting the form's size when the
// length changes; false when the file has no such chunk, its form's size would not fit, or it could not
// be rewritten.
bool replaceChunk(const std::string& path, const std::string& body);

} // namespace BroadcastWave
