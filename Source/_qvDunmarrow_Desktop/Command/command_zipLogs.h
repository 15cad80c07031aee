#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// "-zipLogs": writes the log zip into the product's "Final_Zip_To_Send" folder; always 0.
int command_zipLogs(const std::vector<qvUtf8String>& args);
