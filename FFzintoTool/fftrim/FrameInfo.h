#pragma once

#include <cstdint>

// Picture size from the first packet of a DNxHD or ProRes stream, for containers that do not give it.
// False, leaving the size untouched, when the packet is too short to hold the header fields.
namespace FrameInfo {

bool parse_dnx_resolution(const uint8_t* data, int size, int* width, int* height);
bool parse_prores_resolution(const uint8_t* data, int size, int* width, int* height);

} // namespace FrameInfo
