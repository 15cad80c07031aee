#pragma once

#include "Utils/qvLogging.h"
#include "qvConfig/QvConfig.h"

#include <fstream>
#include <string>
#include <vector>

namespace dmtest {

// Sends g_logger's lines at `level` and above to a fresh log file for the object's lifetime and reads
// back their messages (the text after the sixth field separator).
class LogCapture {
public:
    explicit LogCapture(QV_LOG_LVL level) {
        g_config.setBuildValues();
        g_logger.activateFileLogging(level, "PrProjXMLTest.log", QV_APP_ENUM(QV_APP_DESKTOP), "test", nullptr,
                                     true);
    }
    ~LogCapture() { g_logger.desactivateFileLogging(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Messages of the lines logged since the activation, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        std::ifstream in(g_logger.getLogFilePath().Str());
        bool inBody = false;
        int dashLines = 0;
        for (std::string line; std::getline(in, line);) {
            if (!inBody) {
                dashLines += line == std::string(68, '-');
                inBody = dashLines == 2;
                continue;
            }
            result.push_back(messageOf(line));
        }
        return result;
    }

private:
    static std::string messageOf(const std::string& line) {
        size_t pos = std::string::npos;
        for (int i = 0; i < 5; ++i) {
            pos = line.find('|', pos + 1);
            if (pos == std::string::npos)
                return line;
        }
        return line.substr(pos + 1);
    }
};

} // namespace dmtest
