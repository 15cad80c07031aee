#pragma once

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

// The checks the tag readers run on a line of their element. Each leaves its target unchanged when the
// line does not hold a non-empty value for it; lines without the opening marker cost no allocation.
namespace prprojXML {

bool lineHas(const qvUtf8String& line, const char* marker);

void readText(const qvUtf8String& line, const char* open, const char* close, qvUtf8String& out);
// A malformed number or flag is logged by the XML tools and leaves `out` as it was.
void readInt64(const qvUtf8String& line, const char* open, const char* close, int64_t& out);
void readBool(const qvUtf8String& line, const char* open, const char* close, bool& out);

// The id between `marker` (element name and attribute, up to the opening quote) and the next `"/>`.
qvUtf8String referencedId(const qvUtf8String& line, const char* marker);

// The record a reference names, made as a placeholder when its own element has not been read yet;
// empty when the reference names no id.
template <typename T>
std::shared_ptr<T> getReferencedRecord(ProjectInfosXML& project, TagXMLInfosMap& map,
                                       const qvUtf8String& line, const char* marker) {
    return project.getOrCreateInMap<T>(map, referencedId(line, marker));
}

// The record of the element a filler reads; empty without a container or an id.
template <typename T>
std::shared_ptr<T> getFilledRecord(const std::shared_ptr<ProjectInfosXML>& project,
                                   TagXMLInfosMap ProjectInfosXML::*map, const qvUtf8String& id) {
    if (!project)
        return nullptr;
    return project->getOrCreateInMap<T>((*project).*map, id);
}

} // namespace prprojXML
