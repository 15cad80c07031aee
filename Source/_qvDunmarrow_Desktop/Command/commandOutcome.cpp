/*
 * Sends refusals to standard error, and to the log where the caller gives one, and words the
 * refusal of outputs that are special files.
 */
#include "Command/commandOutcome.h"

#include "FileSystem/qvFileSystem.h"

#include <iostream>
#include <string>

namespace commandOutcome {

void writeRefusal(std::string_view text) {
    // No line end is added, so a reader gets exactly the given bytes.
    std::cerr << text << std::flush;
}

int refuse(const QvLogSite& log, std::string_view text, int code) {
    log.log(QV_LOG_ERR, std::string(text));
    writeRefusal(text);
    return code;
}

std::string specialOutputRefusal(const std::vector<qvUtf8String>& outputs) {
    for (const qvUtf8String& output : outputs) {
        // The search stops at the first special file; later ones go unnamed.
        if (qvFileSystem::isExistingSpecialFile(output))
            return "Impossible to write " + output.Str() + " : Not a regular file";
    }
    return std::string();
}

} // namespace commandOutcome
