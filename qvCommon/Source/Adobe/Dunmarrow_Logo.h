#pragma once

#include <cstddef>

// The product logo (PNG, 620 x 248), embedded from Source/_qvDunmarrow_Desktop/UI/Resources at build time.
extern const unsigned char Dunmarrow_Logo_data[];
extern const size_t Dunmarrow_Logo_size;
