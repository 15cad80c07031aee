#pragma once

#include <string>
#include <vector>

namespace dmtest {

// A text that inflates cleanly but is not a Premiere project, with what the conversion error says it lacks.
struct NonProjectText {
    std::string text;
    std::string missing;
};

// Nothing, NULs, random bytes, and the project `xml` cut after its declaration and after a middle line.
inline std::vector<NonProjectText> nonProjectTexts(const std::string& xml) {
    const std::string noDeclaration = "the XML declaration at its start";
    return {{"", noDeclaration},
            {std::string(4096, '\0'), noDeclaration},
            {"\x93\x07\xFF random \x01\x02 bytes", noDeclaration},
            {xml.substr(0, xml.find('\n') + 1), "a <PremiereData element after its XML declaration"},
            {xml.substr(0, xml.find('\n', xml.size() / 2) + 1), "</PremiereData> at its end"}};
}

// The conversion error for `project` lacking `missing`.
inline std::string notAProjectMessage(const std::string& missing, const std::string& project) {
    return "PrProj File Input is not a Premiere project, it lacks " + missing + " : " + project;
}

} // namespace dmtest
