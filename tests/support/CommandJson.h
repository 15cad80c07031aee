#pragma once

#include <map>
#include <string>

// JSON texts of the files the panel hands to the commands.
namespace dmtest {

// Option values by key, each a JSON text.
using OptionValues = std::map<std::string, std::string>;

inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "-getProjectInfos" options over `project` with its three result files: everything analysed, ids filled.
inline OptionValues projectInfosOptions(const std::string& project, const std::string& infos,
                                        const std::string& bins, const std::string& tree) {
    return {{"projectPath", quoted(project)},
            {"projectInfosResultPath", quoted(infos)},
            {"binInfosResultPath", quoted(bins)},
            {"sequenceTreeInfosResultPath", quoted(tree)},
            {"onlyUsedElements", "false"},
            {"fromSeqList", "false"},
            {"seqList", "[]"},
            {"nestedSeqEntirelyUsed", "false"},
            {"multicamEntirelyUsed", "false"},
            {"getNestedSequencesInfos", "true"},
            {"commandID", quoted("run")},
            {"fillPrProIDs", "true"}};
}

// An options file with the keys in the panel's order; a key `values` lacks is left out.
inline std::string optionsText(const OptionValues& values) {
    static const char* const kKeys[] = {"projectPath",
                                        "projectInfosResultPath",
                                        "binInfosResultPath",
                                        "sequenceTreeInfosResultPath",
                                        "onlyUsedElements",
                                        "fromSeqList",
                                        "seqList",
                                        "nestedSeqEntirelyUsed",
                                        "multicamEntirelyUsed",
                                        "getNestedSequencesInfos",
                                        "commandID",
                                        "fillPrProIDs"};
    std::string text;
    for (const char* key : kKeys) {
        const auto found = values.find(key);
        if (found != values.end())
            text += (text.empty() ? "{" : ", ") + quoted(key) + ": " + found->second;
    }
    return text + "}";
}

// A fix action that replaces the media file `from` by `to`, bound to no project item.
inline std::string replaceAction(const std::string& from, const std::string& to) {
    return "{\"action\": \"replaceMediaPath\", \"projectItemID\": \"noProjectItem\", \"isFileProjectItem\": "
           "false, \"input_file\": \"" +
           from + "\", \"output_file\": \"" + to + "\"}";
}

} // namespace dmtest
