/*
 * Hands all the work to the global logger, ignoring the arguments.
 */
#include "Command/command_zipLogs.h"

#include "Utils/qvLogging.h"

int command_zipLogs(const std::vector<qvUtf8String>& args) {
    g_logger.exportZipLogs();
    return 0;
}
