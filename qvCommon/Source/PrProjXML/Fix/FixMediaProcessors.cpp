/*
 * Builds the callbacks that rewrite project XML line by line, one factory per kind of element. A
 * callback may edit the line in place or set `removeLine`; `counter` carries a decision from one
 * line of an element to the next, with 0 meaning that nothing is decided yet. Replacements and
 * subclip fixes are looked up by element id through `fix.findAction`, so those ids have to be
 * registered before the lines are processed. An action is marked successful at the moment its fix
 * is applied to an element, and `fix` must outlive the callbacks, which hold it by reference.
 */
#include "PrProjXML/Fix/FixMediaProcessors.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "Utils/qvLogging.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using prprojXMLTools::checkTagSimpleValue;

// Ends with the opening quote of the value, so the path starts right after a match. A text with
// spaces around the colon does not match.
const char kJsonPathMarker[] = "\"mFilePath\":\"";

enum class MediaPathKind { none, filePath, relativePath, actualMediaFilePath };

// A path value found on a Media line: the text to replace and whether it sits inside a JSON text.
struct MediaPathValue {
    MediaPathKind kind = MediaPathKind::none;
    qvUtf8String value;
    bool insideJson = false;
};

// The end of the JSON string starting at `start`: its first quote that no backslash escapes.
size_t jsonStringEnd(const std::string& text, size_t start) {
    for (size_t i = start; i < text.size(); ++i) {
        // Skipping the character after a backslash treats each escape as a unit: in a\"b" the
        // first quote is passed over and the last one ends the string, and in x\\" the quote after
        // the escaped backslash ends it.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string::npos;
}

// A value beginning with '{' is a JSON text whose path is its mFilePath member; without a readable
// member the whole text stays the value.
void pickJsonPath(MediaPathValue& found) {
    const std::string& text = found.value.Str();
    if (text.empty() || text.front() != '{')
        return;
    const size_t marker = text.find(kJsonPathMarker);
    if (marker == std::string::npos)
        return;
    // The -1 leaves out the terminating NUL that sizeof counts for the array.
    const size_t start = marker + sizeof(kJsonPathMarker) - 1;
    const size_t end = jsonStringEnd(text, start);
    if (end == std::string::npos || end == start)
        return;
    // `text` refers into found.value, so the substring is copied out before the value is
    // overwritten, and `text` must not be used after this.
    found.value = qvUtf8String(text.substr(start, end - start));
    found.insideJson = true;
}

MediaPathValue readMediaPathValue(const qvUtf8String& line) {
    MediaPathValue found;
    if (checkTagSimpleValue(line, "<FilePath>", "</FilePath>", found.value))
        found.kind = MediaPathKind::filePath;
    else if (checkTagSimpleValue(line, "<RelativePath>", "</RelativePath>", found.value))
        found.kind = MediaPathKind::relativePath;
    else if (checkTagSimpleValue(line, "<ActualMediaFilePath>", "</ActualMediaFilePath>", found.value))
        found.kind = MediaPathKind::actualMediaFilePath;
    // A RelativePath value is never rewritten, only its whole line dropped, so there is no need to
    // look inside it.
    if (found.kind != MediaPathKind::relativePath)
        pickJsonPath(found);
    return found;
}

bool containsBackslash(const qvUtf8String& text) {
    return text.Str().find('\\') != std::string::npos;
}

// Inside a JSON text a lone backslash only escapes; a separator is written as an escaped backslash.
bool usesBackslashSeparators(const MediaPathValue& found) {
    // Inside JSON the search is for two backslashes: C:\\Media\\a.mov counts as backslash style,
    // while \/Media\/a.mov, whose backslashes only escape slashes, does not.
    const char* separator = found.insideJson ? "\\\\" : "\\";
    return found.value.Str().find(separator) != std::string::npos;
}

// Escapes what a JSON string cannot hold as it is, so that a path put into a JSON text keeps it valid.
std::string escapeJsonString(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\b':
            escaped += "\\b";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            // The cast keeps UTF-8 bytes of 0x80 and above out of this branch. Where char is
            // signed they would compare as negative and be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[7];
                std::snprintf(code, sizeof(code), "\\u%04x", static_cast<unsigned>(c));
                escaped += code;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

// The new path in the form of the value it replaces. XML encoding and JSON escaping touch disjoint
// characters, so their order does not matter.
qvUtf8String newMediaPath(const qvUtf8String& outputPath, bool toBackslashes, bool insideJson) {
    // Works on a copy because reverseMediaPath changes its argument, and the action's output path
    // is needed again for other elements.
    qvUtf8String path = outputPath;
    prprojXMLTools::reverseMediaPath(path, toBackslashes);
    // Escaping follows the choice of separators, so that the backslashes of the finished path are
    // doubled: \a becomes \\a.
    if (insideJson)
        path = escapeJsonString(path.Str());
    return path;
}

void markGlobalSuccess(FixProject& fix, size_t globalIndex) {
    fix.globalActions->at(globalIndex)->success = true;
}

void removeMediaHistoryLine(FixProject& fix, const qvUtf8String& line, bool& removeLine) {
    if (!fix.isRequested(FixProject::kRemoveMediaHistory))
        return;
    // The tag name is matched without a closing bracket, so numbered names and tags with
    // attributes are found too.
    if (line.Str().find("<MediaFileHistory") == std::string::npos)
        return;
    // Success is recorded only when a history line is really found, so a project without any
    // leaves the action unsuccessful.
    markGlobalSuccess(fix, FixProject::kRemoveMediaHistory);
    removeLine = true;
}

// Counter 0 -> 1 (kept) or 2 (replaced), once per element.
void decideMediaReplacement(FixProject& fix, const qvUtf8String& id, int& counter,
                            qvUtf8String& currentOutputPath) {
    // Set before the lookup, so an element without an action is not looked up again on its next
    // path line.
    counter = 1;
    const auto action = fix.findAction<ReplaceAction>(replaceMediaPath, id);
    if (!action)
        return;
    QV_LOG(QV_LOG_INFO, "Replacing Media - Tag ID : " << id);
    action->success = true;
    counter = 2;
    // Kept for the element's later path lines, which skip the lookup because the counter is no
    // longer 0.
    currentOutputPath = action->outputFile;
    QV_LOG(QV_LOG_INFO, "    - New Output will be : " << currentOutputPath);
}

void replaceMediaPathValue(qvUtf8String& line, const MediaPathValue& found,
                           const qvUtf8String& currentOutputPath) {
    // Only a FilePath value decides the slash style; an ActualMediaFilePath value gets slashes.
    const bool isFilePath = found.kind == MediaPathKind::filePath;
    const bool toBackslashes = isFilePath && usesBackslashSeparators(found);
    const qvUtf8String newPath = newMediaPath(currentOutputPath, toBackslashes, found.insideJson);
    if (isFilePath)
        QV_LOG(QV_LOG_INFO, "    - Old FilePath was : " << found.value);
    else
        QV_LOG(QV_LOG_INFO, "    - Old ActualMediaPath was : " << found.value);
    // For a JSON text the search string is the mFilePath value alone, so the other members stay as
    // they are unless they contain the same text.
    prprojXMLTools::ReplaceAll(line, found.value, newPath);
}

void fixMediaLine(FixProject& fix, qvUtf8String& line, const qvUtf8String& id, int& counter, bool& removeLine,
                  qvUtf8String& currentOutputPath) {
    const MediaPathValue found = readMediaPathValue(line);
    if (found.kind == MediaPathKind::none) {
        // Real projects keep a medium's earlier paths as child lines <MediaFileHistory0>, <...1>, ...
        removeMediaHistoryLine(fix, line, removeLine);
        return;
    }
    // Whichever path line comes first triggers the decision, so the result does not depend on the
    // order of the path tags within the element.
    if (counter == 0)
        decideMediaReplacement(fix, id, counter, currentOutputPath);
    if (counter != 2)
        return;
    // A relative path left in place would still lead to the old file, so the line is dropped
    // instead of being recomputed.
    if (found.kind == MediaPathKind::relativePath)
        removeLine = true;
    else
        replaceMediaPathValue(line, found, currentOutputPath);
}

// Needs no counter: the FullPath line is the only one changed, and the lookup is made right there.
void fixFileProjectItemLine(FixProject& fix, qvUtf8String& line, const qvUtf8String& id) {
    qvUtf8String oldPath;
    if (!checkTagSimpleValue(line, "<FullPath>", "</FullPath>", oldPath))
        return;
    const auto action = fix.findAction<ReplaceAction>(replaceMediaPath, id);
    if (!action)
        return;
    QV_LOG(QV_LOG_INFO, "Replacing Media - Tag ID : " << id);
    action->success = true;
    const qvUtf8String& outputFile = action->outputFile;
    // The old value sets the slash style of the new one. It is handled as a plain path, so a
    // single backslash is enough to choose backslashes.
    const qvUtf8String newPath = newMediaPath(outputFile, containsBackslash(oldPath), false);
    QV_LOG(QV_LOG_INFO, "    - Old FilePath was : " << oldPath);
    QV_LOG(QV_LOG_INFO, "    - New Output will be : " << outputFile);
    prprojXMLTools::ReplaceAll(line, oldPath, newPath);
}

enum class BoundaryKind { none, start, end, hardFlag };

// `value` is meant for the start and end kinds only; for the hard flag the parsed boolean is
// discarded, because the presence of the line is all that counts.
BoundaryKind readBoundary(const qvUtf8String& line, qvUtf8String& value) {
    if (checkTagSimpleValue(line, "<StartBoundary>", "</StartBoundary>", value))
        return BoundaryKind::start;
    if (checkTagSimpleValue(line, "<EndBoundary>", "</EndBoundary>", value))
        return BoundaryKind::end;
    bool hard = false;
    if (prprojXMLTools::checkTagBool(line, "<BoundariesAreHard>", "</BoundariesAreHard>", hard))
        return BoundaryKind::hardFlag;
    return BoundaryKind::none;
}

// Counter 0 -> 1 (untouched), 2 (soft subclip) or 3 (hard subclip; wins over soft), once per element.
// `hardAction` keeps the hard subclip action for the element's later lines.
void decideSourceFix(FixProject& fix, const qvUtf8String& id, int& counter,
                     std::shared_ptr<HardSubClipFixAction>& hardAction) {
    counter = 1;
    if (const auto action = fix.findAction(fixSubclip, id)) {
        QV_LOG(QV_LOG_INFO, "Fixing Subclip - Tag ID " << id);
        action->success = true;
        counter = 2;
    }
    // Assigned even when the result is null: the callback keeps this pointer from one element to
    // the next, and this clears the action of an earlier element.
    hardAction = fix.findAction<HardSubClipFixAction>(fixHardSubclip, id);
    if (hardAction) {
        QV_LOG(QV_LOG_INFO, "Fixing HardSubclip - Tag ID " << id);
        hardAction->success = true;
        counter = 3;
    }
}

// -1 keeps the boundary as it is.
void replaceBoundary(qvUtf8String& line, const qvUtf8String& oldValue, int64_t ticks) {
    if (ticks == -1)
        return;
    const std::string newValue = std::to_string(ticks);
    QV_LOG(QV_LOG_INFO, "  - Replacing " << oldValue << " by " << newValue << " in line : " << line);
    prprojXMLTools::ReplaceAll(line, oldValue, newValue);
}

// A BoundariesAreHard line matches neither branch and stays as it is, so a hard subclip keeps its
// flag and only its limits move.
void fixHardBoundary(const HardSubClipFixAction& action, qvUtf8String& line, BoundaryKind kind,
                     const qvUtf8String& value) {
    if (kind == BoundaryKind::start)
        replaceBoundary(line, value, action.subclipInPointTicks);
    else if (kind == BoundaryKind::end)
        replaceBoundary(line, value, action.subclipOutPointTicks);
}

void fixSourceLine(FixProject& fix, qvUtf8String& line, const qvUtf8String& id, int& counter,
                   bool& removeLine, std::shared_ptr<HardSubClipFixAction>& hardAction) {
    qvUtf8String value;
    const BoundaryKind kind = readBoundary(line, value);
    if (kind == BoundaryKind::none)
        return;
    if (counter == 0)
        decideSourceFix(fix, id, counter, hardAction);
    // For a soft subclip fix all three kinds of boundary line are removed, which leaves the source
    // without limits of its own.
    if (counter == 2) {
        QV_LOG(QV_LOG_INFO, "  - Removing Line : " << line);
        removeLine = true;
    } else if (counter == 3) {
        // The pointer cannot be null here, since the counter becomes 3 only after a hard action
        // has been found for this element.
        fixHardBoundary(*hardAction, line, kind, value);
    }
}

// Unlike the history removal, this does not ask whether the fix was requested, so installing the
// callback is what turns it on. A value other than exactly "true" leaves the line in place.
void fixReferenceClipLine(FixProject& fix, const qvUtf8String& line, bool& removeLine) {
    const qvUtf8String value =
        prprojXMLTools::getStringBetween(line, "<BE.Project.ReferenceClip>", "</BE.Project.ReferenceClip>");
    if (value != "true")
        return;
    removeLine = true;
    markGlobalSuccess(fix, FixProject::kFixProductionRef);
}

bool hasValue(const qvUtf8String& line, const char* start, const char* end) {
    return prprojXMLTools::getStringBetween(line, start, end).Size() != 0;
}

// The origin lines that follow an OriginatingProjectPath line belong to the dropped reference.
void fixOriginatingLine(FixProject& fix, const qvUtf8String& line, int& counter, bool& removeLine) {
    if (hasValue(line, "<OriginatingProjectPath>", "</OriginatingProjectPath>")) {
        removeLine = true;
        // Marks the element as having lost its project path. A Guid or MasterClipID line is
        // removed only if it comes after this point; one that comes earlier is kept.
        counter = 2;
        markGlobalSuccess(fix, FixProject::kFixProductionRef);
        return;
    }
    if (counter == 2 && (hasValue(line, "<OriginatingProjectGuid>", "</OriginatingProjectGuid>") ||
                         hasValue(line, "<OriginatingMasterClipID>", "</OriginatingMasterClipID>")))
        removeLine = true;
}

} // namespace

// The output path lives inside the callback and outlasts a single element. It is read only while
// the counter is 2, which is set just before the path is refreshed, so a leftover value is not
// used as long as the counter restarts at 0 for each element.
XML_TAG_PROCESSED::Callback fixMediaTag(FixProject& fix) {
    return [&fix, currentOutputPath = qvUtf8String()](std::shared_ptr<ProjectInfosXML>, int,
                                                      qvUtf8String& line, const qvUtf8String& id,
                                                      bool isBegin, int& counter, bool& removeLine) mutable {
        // The opening line of an element is checked for media history only; path values are looked
        // for on the lines after it.
        if (isBegin)
            removeMediaHistoryLine(fix, line, removeLine);
        else
            fixMediaLine(fix, line, id, counter, removeLine, currentOutputPath);
    };
}

XML_TAG_PROCESSED::Callback fixFileProjectItemTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id,
                  bool isBegin, int&, bool&) {
        if (!isBegin)
            fixFileProjectItemLine(fix, line, id);
    };
}

// The hard action is held in the callback because the boundaries arrive on separate lines, while
// the lookup happens only on the first of them.
XML_TAG_PROCESSED::Callback fixSourceTag(FixProject& fix) {
    return [&fix, hardAction = std::shared_ptr<HardSubClipFixAction>()](
               std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id,
               bool isBegin, int& counter, bool& removeLine) mutable {
        if (!isBegin)
            fixSourceLine(fix, line, id, counter, removeLine, hardAction);
    };
}

// Runs on opening lines as well, as the begin flag is ignored, and it keeps no state: each line is
// judged by itself.
XML_TAG_PROCESSED::Callback fixClipProjectItemTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String&, bool, int&,
                  bool& removeLine) { fixReferenceClipLine(fix, line, removeLine); };
}

// The counter is the only memory between lines, so it must start below 2 for each element, or
// origin lines of an element without a project path would be dropped.
XML_TAG_PROCESSED::Callback fixMasterClipTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String&, bool,
                  int& counter, bool& removeLine) { fixOriginatingLine(fix, line, counter, removeLine); };
}
