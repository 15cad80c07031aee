#pragma once

#include "qvCommon/Source/PrProjXML/TagStream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Helpers for the element-reader tests: short XML texts streamed through real processors.
namespace dmtest {

// One element at the first level: begin line with `idAttribute`="`id`", the given lines two tabs deep,
// end line.
inline std::string element(const std::string& name, const std::string& idAttribute, const std::string& id,
                           const std::vector<std::string>& lines) {
    std::string xml = "\t<" + name + " " + idAttribute + "=\"" + id + "\" ClassID=\"c\" Version=\"1\">\n";
    for (const std::string& line : lines)
        xml += "\t\t" + line + "\n";
    return xml + "\t</" + name + ">\n";
}

// The markers, id attribute and type of one table row.
struct ExpectedRow {
    std::string beginTag;
    std::string endTag;
    std::string idStart;
    int type;
};

// Checks that `list` holds exactly `rows` after its first `offset` processors, each closed and sharing
// `project`.
inline void expectRows(const std::vector<XML_TAG_PROCESSED>& list, size_t offset,
                       const std::vector<ExpectedRow>& rows,
                       const std::shared_ptr<ProjectInfosXML>& project) {
    ASSERT_EQ(list.size(), offset + rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const XML_TAG_PROCESSED& processor = list[offset + row];
        EXPECT_EQ(processor.beginTag, rows[row].beginTag);
        EXPECT_EQ(processor.endTag, rows[row].endTag);
        EXPECT_EQ(processor.idStart, rows[row].idStart);
        EXPECT_EQ(processor.idEnd, "\" ");
        EXPECT_EQ(processor.type, rows[row].type);
        EXPECT_FALSE(processor.inside);
        EXPECT_EQ(processor.projectInfosXML, project);
        EXPECT_TRUE(static_cast<bool>(processor.callback));
    }
}

// Checks that asking for each of `rows` throws std::runtime_error "Getting XML Infos - ID unknown".
inline void expectUnknownRows(const std::function<XML_TAG_PROCESSED(int)>& getRow,
                              const std::vector<int>& rows) {
    for (const int row : rows) {
        try {
            getRow(row);
            ADD_FAILURE() << "row " << row << " did not throw";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Getting XML Infos - ID unknown") << "row " << row;
        }
    }
}

struct LoggedLine {
    std::string level;
    std::string function;
    std::string message;
};

// The lines logged since the live LogCapture started, with their level and function name.
inline std::vector<LoggedLine> loggedLines() {
    std::vector<LoggedLine> lines;
    std::ifstream in(g_logger.getLogFilePath().Str());
    int dashLines = 0;
    for (std::string line; std::getline(in, line);) {
        if (dashLines < 2) {
            dashLines += line == std::string(68, '-');
            continue;
        }
        std::vector<size_t> bars;
        for (size_t pos = line.find('|'); pos != std::string::npos && bars.size() < 5;
             pos = line.find('|', pos + 1))
            bars.push_back(pos);
        if (bars.size() < 5)
            continue;
        lines.push_back({line.substr(bars[0] + 1, bars[1] - bars[0] - 1),
                         line.substr(bars[3] + 2, bars[4] - bars[3] - 2), line.substr(bars[4] + 1)});
    }
    return lines;
}

} // namespace dmtest
