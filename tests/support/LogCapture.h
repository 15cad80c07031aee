#pragma once

#include "Utils/qvLogging.h"
#include "qvConfig/QvConfig.h"

#include <fstream>
#include <string>
#include <vector>

namespace dmtest {

// Sends g_logger's lines at `level` and above to a fresh log file for the object's lifetime and reads
// back its lines or their messages (the text after the fifth field separator).
class LogCapture {
public:
    explicit LogCapture(QV_LOG_LVL level) {
        g_config.setBuildValues();
        g_logger.activateFileLogging(level, "CapturedTest.log", QV_APP_ENUM(QV_APP_DESKTOP), "test", nullptr,
                                     true);
    }
    ~LogCapture() { g_logger.desactivateFileLogging(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines logged since the activation, in order.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(g_logger.getLogFilePath().Str());
        int dashLines = 0;
        for (std::string line; std::getline(in, line);) {
            if (dashLines == 2)
                result.push_back(line);
            else
                dashLines += line == std::string(68, '-');
        }
        return result;
    }

    // Messages of the lines logged since the activation, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const std::string& line : lines())
            result.push_back(messageOf(line));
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
