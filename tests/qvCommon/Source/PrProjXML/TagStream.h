#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "PrProjXML/File/processPrProjXMLFile.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dmtest {

// Ticks in one second of project time.
constexpr int64_t kTicksPerSecond = 254016000000;

const std::string kProjectHead = "<PremiereData Version=\"3\">\n";
const std::string kProjectTail = "</PremiereData>\n";

// `body` as the whole content of a project.
inline std::string projectXml(const std::string& body) {
    return kProjectHead + body + kProjectTail;
}

// Streams `xml` once through `processors`, as the analysis pass does (no output).
inline QvResult streamXML(const std::string& xml, std::vector<XML_TAG_PROCESSED>& processors) {
    TempDir dir;
    writeFile(dir.file("project.xml"), xml);
    std::ifstream input(dir.file("project.xml"), std::ios::binary);
    return processPrProjXMLFile(input, nullptr, processors, [](uint64_t) {});
}

// The add-all function of one tag family.
using TagFamily = std::function<void(std::shared_ptr<ProjectInfosXML>, std::vector<XML_TAG_PROCESSED>&)>;

// Streams `xml` once through the processors that `families` register (in that order) on a fresh index
// and returns the filled index.
inline std::shared_ptr<ProjectInfosXML> readWith(const std::vector<TagFamily>& families,
                                                 const std::string& xml, bool fillPrProIDs = true) {
    auto project = std::make_shared<ProjectInfosXML>();
    project->fillPrProIDs = fillPrProIDs;
    std::vector<XML_TAG_PROCESSED> processors;
    for (const TagFamily& addAll : families)
        addAll(project, processors);
    const QvResult result = streamXML(xml, processors);
    EXPECT_FALSE(result.isError) << result.messageText();
    return project;
}

// Streams an XML text through `processors` into an output file, as a rewriting pass does, and returns
// what was written.
inline std::string rewriteThrough(std::vector<XML_TAG_PROCESSED>& processors, const std::string& xml) {
    TempDir dir;
    writeFile(dir.file("in.xml"), xml);
    std::ifstream input(dir.file("in.xml"), std::ios::binary);
    {
        std::ofstream output(dir.file("out.xml"), std::ios::binary);
        const QvResult result = processPrProjXMLFile(input, &output, processors, [](uint64_t) {});
        EXPECT_FALSE(result.isError) << result.messageText();
    }
    return readFile(dir.file("out.xml"));
}

// The body of a rewritten project: `written` without the project's begin line (checked) and end line.
inline std::string bodyOf(const std::string& written) {
    EXPECT_EQ(written.substr(0, kProjectHead.size()), kProjectHead);
    return written.substr(kProjectHead.size(), written.size() - kProjectHead.size() - kProjectTail.size());
}

// Rewrites `body` as the whole content of a project and returns the rewritten body.
inline std::string rewriteBody(std::vector<XML_TAG_PROCESSED> processors, const std::string& body) {
    return bodyOf(rewriteThrough(processors, projectXml(body)));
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
    const auto found = map.find(qvUtf8String(id));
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
