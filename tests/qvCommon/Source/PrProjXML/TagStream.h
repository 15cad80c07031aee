#pragma once

#include "PrProjXML/ProjectInfosXML.h"
#include "PrProjXML/XML_TAG_PROCESSED.h"
#include "PrProjXML/processPrProjXMLFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dmtest {

// The add-all function of one tag family.
using TagFamily = std::function<void(std::shared_ptr<ProjectInfosXML>, std::vector<XML_TAG_PROCESSED>&)>;

// Streams an XML text through the given families (in that order) in one analysis pass and returns
// the filled index.
inline std::shared_ptr<ProjectInfosXML> streamTagFamilies(const std::string& xml,
                                                          const std::vector<TagFamily>& families) {
    auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> processors;
    for (const TagFamily& addAll : families)
        addAll(project, processors);
    TempDir dir;
    std::ofstream(dir.file("project.xml"), std::ios::binary) << xml;
    std::ifstream input(dir.file("project.xml"), std::ios::binary);
    std::ofstream noOutput;
    const QvResult result =
        processPrProjXMLFile(input, static_cast<float>(xml.size()), noOutput, processors, [](float) {});
    EXPECT_FALSE(result.isError) << result.messageText();
    return project;
}

// Streams an XML text through `processors` into an output file, as a rewriting pass does, and returns
// what was written.
inline std::string rewriteThrough(std::vector<XML_TAG_PROCESSED>& processors, const std::string& xml) {
    TempDir dir;
    std::ofstream(dir.file("in.xml"), std::ios::binary) << xml;
    std::ifstream input(dir.file("in.xml"), std::ios::binary);
    {
        std::ofstream output(dir.file("out.xml"), std::ios::binary);
        const QvResult result =
            processPrProjXMLFile(input, static_cast<float>(xml.size()), output, processors, [](float) {});
        EXPECT_FALSE(result.isError) << result.messageText();
    }
    std::ifstream written(dir.file("out.xml"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
}

// A processor row with the markers every fix processor uses: "<Element " to "</Element>", the id
// between `idAttribute="` and a double quote followed by a blank.
inline XML_TAG_PROCESSED fixRow(const std::string& element, const std::string& idAttribute, int type,
                                XML_TAG_PROCESSED::Callback callback) {
    return XML_TAG_PROCESSED(nullptr, type, "<" + element + " ", "</" + element + ">", idAttribute + "=\"",
                             "\" ", std::move(callback));
}

// The record of `id` in `map`, viewed as its class; null when the map has no such id.
template <typename T>
std::shared_ptr<T> recordOf(const TagXMLInfosMap& map, const std::string& id) {
    const auto found = map.find(id);
    return found == map.end() ? nullptr : std::static_pointer_cast<T>(found->second);
}

// The ids of a list of weak references, in list order ("<expired>" for a dead one).
template <typename T>
std::vector<std::string> idsOf(const std::vector<std::weak_ptr<T>>& refs) {
    std::vector<std::string> ids;
    for (const auto& ref : refs) {
        const auto target = ref.lock();
        ids.push_back(target ? target->id.Str() : "<expired>");
    }
    return ids;
}

template <typename T>
std::string idOf(const std::weak_ptr<T>& ref) {
    const auto target = ref.lock();
    return target ? target->id.Str() : "";
}

} // namespace dmtest
