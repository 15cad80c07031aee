#pragma once

#include "String/qvUtf8String.h"

#include <memory>

class ProjectInfosXML;

// Readers of the sequence family's <Sequence>, <PreviewMediaSerializer>, <PersistentGroup> and <Link>
// rows. `counter` holds a sub-state within the element.
namespace prprojXML {

void fillSequenceTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                     const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
void fillPreviewMediaSerializerTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                   qvUtf8String& line, const qvUtf8String& id, bool isBegin, int& counter,
                                   bool& removeLine);
void fillPersistentGroupTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                            const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
