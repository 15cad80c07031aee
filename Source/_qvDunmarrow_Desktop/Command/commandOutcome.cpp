#include "Command/commandOutcome.h"

#include <iostream>
#include <string>

namespace commandOutcome {

void writeRefusal(std::string_view text) {
    std::cerr << text << std::flush;
}

int refuse(const QvLogSite& log, std::string_view text, int code) {
    log.log(QV_LOG_ERR, std::string(text));
    writeRefusal(text);
    return code;
}

} // namespace commandOutcome
