/*
 * Reads a list file line by line into actions, working out each path's media format and noting it
 * in formats. Both vectors are appended to, never cleared.
 */
#include "PrProjXML/readGetInfosTxt.h"

#include "FileSystem/qvFileSystem.h"
#include "Utils/QvLogSite.h"

#include <fstream>
#include <string>

QvResult readGetInfosTxt(const qvUtf8String& path, std::vector<GetInfosAction>& actions,
                         std::vector<KX_MEDIA_FORMAT>& formats) {
    QvLogSite(__FILE__, "readGetInfosTxt").log(QV_LOG_INFO, "Opening TXT");
    std::ifstream in;
    qvFileSystem::getStream(in, path);
    if (!in.is_open())
        return QvResult::error("Impossible to open Txt Input");
    uint64_t accepted = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        // Tested after the skip of empty lines, which therefore don't count: 10001 paths pass and
        // the next non-empty line fails.
        if (accepted == kMaxGetInfosPaths)
            return QvResult::error("Too much filepaths in Txt Input");
        // The path would be cut at the NUL and name another file.
        if (line.find('\0') != std::string::npos)
            return QvResult::error("NUL byte in a filepath of Txt Input");
        // Braces evaluate left to right, so the format is read before line is moved from.
        GetInfosAction action{mediaFormatFromPath(line), qvUtf8String(std::move(line))};
        addFormatPresent(formats, action.format);
        actions.push_back(std::move(action));
        ++accepted;
    }
    return QvResult::success();
}
