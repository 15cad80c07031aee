#pragma once

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "String/qvUtf8String.h"
#include "Utils/QvLogSite.h"

#include <memory>
#include <utility>
#include <vector>

// Child lines of the form <Item Index="3" ObjectURef="..."/>, as bins, track groups and tracks list
// their children.
namespace prprojXML {

struct IndexedChild {
    // The Index attribute as written; empty when it could not be cut.
    qvUtf8String indexText;
    // The referenced id; empty when it could not be cut.
    qvUtf8String childId;
};

// `refAttribute` is "ObjectURef" or "ObjectRef": the index ends at the quote and blank before it.
IndexedChild readIndexedChild(const qvUtf8String& line, const char* refAttribute);

// Reads the index as std::stoi reads base 10 (leading blanks and a sign, digits up to the first other
// character) but without the process locale; false when there is no digit or the number does not fit.
bool parseChildIndex(const qvUtf8String& indexText, int& out);

// How one kind of owner reads and reports its child lines; the log lines name the reader that writes
// them.
struct IndexedChildTexts {
    const char* refAttribute;
    // Followed by the owner's id.
    const char* missingText;
    // Followed by the index text, `ownerLabel` and the owner's id.
    const char* badIndexText;
    const char* ownerLabel;
    QvLogSite log;
};

// False, after an ERR line, when the line lacks the index or the id; an unreadable index is reported
// and gives -1.
bool readIndexedChildLine(const qvUtf8String& line, const IndexedChildTexts& texts,
                          const qvUtf8String& ownerId, qvUtf8String& childId, int& index);

// Appends (index, child) in line order; children of one index all stay.
template <typename T>
void appendIndexedChild(ProjectInfosXML& project, TagXMLInfosMap& map, const qvUtf8String& line,
                        const IndexedChildTexts& texts, const qvUtf8String& ownerId,
                        std::vector<std::pair<int, std::weak_ptr<T>>>& children) {
    qvUtf8String childId;
    int index = -1;
    if (readIndexedChildLine(line, texts, ownerId, childId, index))
        children.emplace_back(index, project.getOrCreateInMap<T>(map, childId));
}

} // namespace prprojXML
