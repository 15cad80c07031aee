/*
 * Copies the files listed in a JSON plan and writes a JSON result telling how each copy went.
 * command_copyFiles() reads the whole plan into memory, refuses it if an output clashes with
 * another path, fixes the destination folders, clears leftovers, adds up the sizes and then copies
 * entry by entry. The copy step stores success and details in the plan's own units, and the result
 * is built from those. Problems with the plan stop the command before the first copy, while a
 * failed copy is recorded in the result and the run goes on.
 */
#include "Command/command_copyFiles.h"

#include "Command/commandOutcome.h"
#include "Copy/copyFileOSX.h"
#include "FileSystem/qvCaseRule.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "FileSystem/qvResolvedPath.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvLogging.h"

#include <functional>
#include <iostream>
#include <set>
#include <string>

namespace {

using namespace commandOutcome;
using rapidjson::Value;

// The refusals name the handler, as its other lines do.
constexpr QvLogSite kLog(__FILE__, "command_copyFiles");

// Plan entries, elements per entry and dependencies per element at most; a plan over any is refused.
constexpr size_t kMaxPlanItems = 100000;

// Gives the plan's reading errors their common beginning, so the reader functions below pass just
// the particular part.
QvResult readError(const qvUtf8String& text) {
    return QvResult::error("Error Reading Json : " + text.Str());
}

QvResult overLimit(const std::string& what, size_t count, const char* items) {
    return readError(what + " has " + std::to_string(count) + " " + items + ", more than " +
                     std::to_string(kMaxPlanItems));
}

// Builds, for key "input_file" and index 3, "Object at key : input_file and Array Index : 3"
// followed by the text of the status.
qvUtf8String memberFailure(const char* key, size_t arrayIndex, int status) {
    return "Object at key : " + std::string(key) + " and Array Index : " + std::to_string(arrayIndex) +
           QV_JSON::statusText(status);
}

QvResult readRequiredString(QV_JSON& json, const Value& object, const char* key, size_t arrayIndex,
                            qvUtf8String& out) {
    const int status = json.getString(object, key, out);
    return status == QV_JSON::kFound ? QvResult() : readError(memberFailure(key, arrayIndex, status));
}

// The destination lies one level deeper than the source: "outFilepath" inside the object
// "mediaStructureObject". Both levels are required, and the message names the one that failed.
QvResult readDestination(QV_JSON& json, Value& object, size_t arrayIndex, qvUtf8String& out) {
    Value structure;
    const int status = json.getJSONObject(object, "mediaStructureObject", structure);
    if (status != QV_JSON::kFound) {
        return readError(memberFailure("mediaStructureObject", arrayIndex, status));
    }
    return readRequiredString(json, structure, "outFilepath", arrayIndex, out);
}

// The source, an optional flag (false unless a boolean says otherwise) and the destination.
QvResult readUnit(QV_JSON& json, Value& object, size_t arrayIndex, const char* flagKey, CopyActionUnit& unit,
                  bool& flag) {
    const QvResult source = readRequiredString(json, object, "input_file", arrayIndex, unit.inputFile);
    if (source.isError) {
        return source;
    }
    // The status is ignored on purpose of being optional: a missing flag is no error, and the
    // caller's default stays in force.
    json.getBool(object, flagKey, flag);
    return readDestination(json, object, arrayIndex, unit.outFilepath);
}

// Appends the element's dependencies to out in plan order. The array itself is required: an
// element without dependencies must still carry an empty one. arrayIndex is the position of the
// owning element, not of the dependency, and the messages report that position.
QvResult readDependencies(QV_JSON& json, Value& element, const qvUtf8String& key, size_t arrayIndex,
                          std::vector<CopyActionUnit>& out) {
    Value dependencies;
    const int status = json.getJSONArray(element, "dependencies", dependencies);
    if (status != QV_JSON::kFound) {
        return readError(memberFailure("dependencies", arrayIndex, status));
    }
    // Checked before the loop, so an oversized list is refused before units are built from it.
    // Exactly 100000 is accepted, 100001 is not.
    if (dependencies.Size() > kMaxPlanItems) {
        return overLimit("Element " + std::to_string(arrayIndex) + " of " + key.Str(), dependencies.Size(),
                         "dependencies");
    }
    QV_JSON::ElementCursor cursor;
    if (json.getArrayIterator(dependencies, cursor) != 0) {
        return readError("Impossible to get Dependencies Array Iterator");
    }
    while (!json.isArrayIteratorEnded(dependencies, cursor)) {
        Value object;
        if (json.getObjectOnIterator(cursor, object) != 0) {
            return readError("Element in Dependency Array is not Object");
        }
        CopyActionUnit unit;
        // The flag lands directly in the unit, where isCopied() later reads it.
        const QvResult read = readUnit(json, object, arrayIndex, "isProxy", unit, unit.isProxy);
        if (read.isError) {
            return read;
        }
        out.push_back(unit);
        if (json.arrayIteratorNextValue(dependencies, cursor) != 0) {
            return readError("Impossible to query next element in Dependency Array");
        }
    }
    return QvResult();
}

// Reads the elements of one plan entry, each with its main unit and dependencies. An element is
// appended only once both parts were read, so out holds complete elements even when a later one
// fails.
QvResult readElements(QV_JSON& json, Value& entry, const qvUtf8String& key,
                      std::vector<CopyActionElement>& out) {
    Value actions;
    if (json.getJSONArray(entry, "internalActions", actions) != QV_JSON::kFound) {
        return readError("Impossible to get internalActions Array in Object : " + key);
    }
    if (actions.Size() > kMaxPlanItems) {
        return overLimit(key.Str(), actions.Size(), "internalActions");
    }
    QV_JSON::ElementCursor cursor;
    if (json.getArrayIterator(actions, cursor) != 0) {
        return readError("Impossible to get Array Iterator from internalActions Array in : " + key);
    }
    // The header has no step: the index and the cursor advance together at the end of the body,
    // where a failed advance can be reported.
    for (size_t index = 0; !json.isArrayIteratorEnded(actions, cursor);) {
        Value object;
        if (json.getObjectOnIterator(cursor, object) != 0) {
            return readError("Element in Array is not Object for initial Obj : " + key);
        }
        CopyActionElement element;
        // Elements share the unit reader with dependencies but use another flag: "onlyProxy"
        // belongs to the element, "isProxy" to a single dependency.
        QvResult read = readUnit(json, object, index, "onlyProxy", element.mainUnit, element.onlyProxy);
        if (!read.isError) {
            read = readDependencies(json, object, key, index, element.dependencies);
        }
        if (read.isError) {
            return read;
        }
        out.push_back(std::move(element));
        ++index;
        if (json.arrayIteratorNextValue(actions, cursor) != 0) {
            return readError("Impossible to query next element in Array");
        }
    }
    return QvResult();
}

// Tells whether a dependency takes part in the run. With onlyProxy set, a proxy is copied and
// another dependency is left out; without it both are copied. The size total, the copy loop and
// the settling of results all ask here, so they agree on what is copied.
bool isCopied(const CopyActionElement& element, const CopyActionUnit& dependency) {
    return !element.onlyProxy || dependency.isProxy;
}

uint64_t dependencyBytes(const CopyActionElement& element) {
    uint64_t total = 0;
    for (const CopyActionUnit& dependency : element.dependencies) {
        const int64_t size =
            isCopied(element, dependency) ? qvFileSystem::getFileSize(dependency.inputFile) : 0;
        // A size of zero or less adds nothing; without this test a negative value would turn into
        // a huge unsigned one.
        total += size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    return total;
}

Value unitResult(QV_JSON& result, const CopyActionUnit& unit) {
    Value object;
    result.createEmptyObject(object);
    result.addStringToObject(object, "input_file", unit.inputFile);
    result.addStringToObject(object, "output_file", unit.outFilepath);
    result.addBoolToObject(object, "success", unit.success);
    result.addStringToObject(object, "details", unit.details);
    return object;
}

// Reads the success flags as they stand, so settleDependencies() must have run on the element
// before.
Value elementResult(QV_JSON& result, const CopyActionElement& element) {
    Value dependencies;
    result.createEmptyArray(dependencies);
    for (const CopyActionUnit& dependency : element.dependencies) {
        Value object = unitResult(result, dependency);
        result.addObjectToArray(dependencies, object);
    }
    Value object;
    result.createEmptyObject(object);
    result.addStringToObject(object, "input_file", element.mainUnit.inputFile);
    result.addStringToObject(object, "output_file", element.mainUnit.outFilepath);
    // The key is written just when it is true; its absence in the result means false.
    if (element.onlyProxy) {
        result.addBoolToObject(object, "onlyProxy", true);
    }
    result.addArrayToObject(object, "dependencies", dependencies);
    result.addBoolToObject(object, "success", element.mainUnit.success);
    result.addStringToObject(object, "details", element.mainUnit.details);
    return object;
}

// Dependencies left out (onlyProxy) count as done; any copied one that failed fails the element.
bool settleDependencies(CopyActionElement& element) {
    bool allCopied = true;
    for (CopyActionUnit& dependency : element.dependencies) {
        if (!isCopied(element, dependency)) {
            dependency.success = true;
        }
        // The loop does not stop at the first failure, because the left-out dependencies after it
        // still have to be marked as done.
        allCopied = allCopied && dependency.success;
    }
    return allCopied;
}

// Partial copies, probes and result files of runs that were killed, in the folders this run writes to and
// those it asks how names compare: the deepest existing folder of each destination's and of the result's.
void removeLeftovers(const CopyPlan& plan, const qvUtf8String& resultPath) {
    // The destinations of left-out units are included too, though nothing is copied there in this
    // run.
    std::vector<qvUtf8String> destinations = {resultPath};
    for (const std::shared_ptr<CopyAction>& action : *plan) {
        for (const CopyActionElement& element : action->internalActions) {
            destinations.push_back(element.mainUnit.outFilepath);
            for (const CopyActionUnit& dependency : element.dependencies) {
                destinations.push_back(dependency.outFilepath);
            }
        }
    }
    // A set, because many destinations usually share a folder and each folder needs clearing once.
    std::set<std::string> asked;
    for (const std::string& folder : qvLeftoverFiles::foldersOf(destinations))
        asked.insert(qvResolvedPath(folder).existing());
    for (const std::string& folder : asked)
        qvLeftoverFiles::removeInFolder(folder, qvLeftoverFiles::kCopyPrefix);
    // Unfinished result files are looked for beside the result alone, since the copies use the
    // other prefix.
    qvLeftoverFiles::removeBeside({resultPath}, qvLeftoverFiles::kWritePrefix);
}

// Visits each main unit and then its dependencies, in plan order and including units that
// onlyProxy leaves out. The plan reference is const, but the actions behind its pointers are not,
// so a visitor may change the units.
void forEachUnit(const CopyPlan& plan, const std::function<void(CopyActionUnit&)>& visit) {
    for (const std::shared_ptr<CopyAction>& action : *plan) {
        for (CopyActionElement& element : action->internalActions) {
            visit(element.mainUnit);
            for (CopyActionUnit& dependency : element.dependencies)
                visit(dependency);
        }
    }
}

// Nothing may overwrite the plan, a source, or what another copy writes: a copy onto its source's own
// entry fails as an item in the copy layer, and one source copied twice to one place writes the same bytes.
// Names are compared as the file system of each folder written into compares them.
qvUtf8String outputClash(const qvUtf8String& planPath, const qvUtf8String& resultPath, const CopyPlan& plan) {
    // The check is given this object's address, so it is declared first and outlives the check.
    qvCaseRule cases;
    cases.learnFrom(qvLeftoverFiles::folderOf(resultPath.Str()));
    // A separate pass before the checking one, so the rules of all folders are learned before the
    // first name is handed over.
    forEachUnit(plan, [&cases](const CopyActionUnit& unit) {
        cases.learnFrom(qvLeftoverFiles::folderOf(unit.outFilepath.Str()));
    });
    qvOutputClashCheck check(&cases);
    check.addInput("PLAN", planPath);
    check.addOutput("RESULT", resultPath);
    forEachUnit(plan, [&check](const CopyActionUnit& unit) {
        check.addInput("source", unit.inputFile);
        // The source goes along with the destination, which lets the check tell a repeated copy of
        // one source from two sources meant for one place.
        check.addCopy("destination", unit.outFilepath, unit.inputFile);
    });
    return check.firstClash();
}

// The clash check holds for the folders as they lead now: each copy goes only where its destination's
// folder leads now, never through a link that an earlier copy of the run puts on its path.
void keepToCheckedFolders(const CopyPlan& plan) {
    // Both objects are shared by all units, so they live outside the loop and the whole plan is
    // worked out before the first copy.
    CheckedFolders checked;
    qvResolvedFolders resolved;
    forEachUnit(plan, [&](CopyActionUnit& unit) { keepToOutputFolder(unit, checked, resolved); });
}

} // namespace

// Fills plan through the shared pointer, which must not be null. Each member of the top-level
// object becomes one action named by its key, in file order. After an error the actions read so
// far stay in plan, so a caller must drop it and not run it.
QvResult readJSONCopyCommand(const qvUtf8String& planPath, CopyPlan plan) {
    QV_JSON json;
    const QvResult opened = json.readJSONObjectFile(planPath);
    if (opened.isError) {
        return opened;
    }
    if (json.document.MemberCount() > kMaxPlanItems) {
        return overLimit("Plan", json.document.MemberCount(), "entries");
    }
    QV_JSON::MemberCursor cursor;
    if (json.getObjectIterator(json.document, cursor) != 0) {
        return readError("Impossible to get Main Array Iterator");
    }
    while (!json.isObjectIteratorEnded(json.document, cursor)) {
        qvUtf8String key;
        Value entry;
        if (json.getKeyAndObjectFromObjectIterator(cursor, key, entry) != 0) {
            return readError("Element in Object is not Array");
        }
        auto action = std::make_shared<CopyAction>();
        action->name = key;
        const QvResult read = readElements(json, entry, key, action->internalActions);
        if (read.isError) {
            return read;
        }
        plan->push_back(action);
        if (json.objectIteratorNext(json.document, cursor) != 0) {
            return readError("Impossible to query next element in Object");
        }
    }
    return QvResult();
}

// Adds up what the run will copy, by the same rule as the copy loop. With a main file of 500
// bytes, a proxy of 40 and another dependency of 10, the element counts 550 bytes, or 40 with
// onlyProxy.
uint64_t getTotalFilesSize(CopyPlan plan) {
    uint64_t total = 0;
    for (const std::shared_ptr<CopyAction>& action : *plan) {
        for (const CopyActionElement& element : action->internalActions) {
            if (!element.onlyProxy) {
                const int64_t size = qvFileSystem::getFileSize(element.mainUnit.inputFile);
                if (size > 0) {
                    total += static_cast<uint64_t>(size);
                } else {
                    // A file without a usable size is logged and adds nothing; the run goes on,
                    // and the copy itself decides whether the file fails.
                    QV_LOG(QV_LOG_ERR, "Impossible to get FileSize for : " << element.mainUnit.inputFile);
                }
            }
            total += dependencyBytes(element);
        }
    }
    return total;
}

// Copies one action's files and adds its entry to the result under the action's name. Failures do
// not come back through the return value, which reports no error on each path; they stand in the
// units and in the JSON.
QvResult copy_and_fillJsonOutput(unsigned long long index, std::shared_ptr<CopyAction> action,
                                 QV_JSON& result) {
    // The index of the action, not of the file: all files of one action report progress under the
    // same number.
    const int progressIndex = static_cast<int>(index);
    Value elements;
    result.createEmptyArray(elements);
    for (CopyActionElement& element : action->internalActions) {
        CopyActionUnit& mainUnit = element.mainUnit;
        QV_LOG(QV_LOG_INFO, "Copying file at " << mainUnit.inputFile << " to " << mainUnit.outFilepath);
        if (element.onlyProxy) {
            // The main file is not copied here, so it starts as done; a failed proxy can still
            // turn this to false below.
            mainUnit.success = true;
        } else {
            // Runs before the dependencies, which are tried even if this copy fails.
            copyFile(mainUnit, progressIndex);
        }
        for (CopyActionUnit& dependency : element.dependencies) {
            if (isCopied(element, dependency)) {
                QV_LOG(QV_LOG_INFO,
                       "Copying dependency at " << dependency.inputFile << " to " << dependency.outFilepath);
                copyFile(dependency, progressIndex);
            }
        }
        QV_LOG(QV_LOG_INFO, "Creating Current Json Result");
        // Comes before the result is built, since it sets the flags of left-out dependencies and
        // may take back the main unit's success.
        if (!settleDependencies(element)) {
            QV_LOG(QV_LOG_ERR, "Some dependencies have not been copied correctly!");
            // Success speaks for the whole element: a main file that was copied well is still
            // reported as failed when a dependency is missing.
            mainUnit.success = false;
        }
        Value object = elementResult(result, element);
        result.addObjectToArray(elements, object);
    }
    Value entry;
    result.createEmptyObject(entry);
    result.addArrayToObject(entry, "internalActions", elements);
    result.addObjectToObject(result.document, action->name, entry);
    return QvResult();
}

int command_copyFiles(const std::vector<qvUtf8String>& args) {
    // args[0] is the command's own name, so two parameters make three entries: the plan's path and
    // the result's path follow it.
    if (args.size() < 3) {
        return refuse(kLog, "Impossible to call command_copyFiles with less than 2 parameters",
                      kTooFewArguments);
    }
    QV_LOG(QV_LOG_INFO, "Start copying process with jsonInputFilepath: "
                            << args[1] << " - jsonOutputFilepath: " << args[2]);
    const CopyPlan plan = std::make_shared<std::vector<std::shared_ptr<CopyAction>>>();
    const QvResult read = readJSONCopyCommand(args[1], plan);
    if (read.isError)
        return refuse(kLog, read.messageText(), kUnreadableInput);
    // Checked with the plan complete and nothing yet removed or written, so a refused plan leaves
    // the folders as they were.
    const qvUtf8String clash = outputClash(args[1], args[2], plan);
    if (!clash.Str().empty())
        return refuse(kLog, clash.Str(), kOutputNamesInput);
    keepToCheckedFolders(plan);
    // After the clash check, so files are removed only for a plan that will run, and before the
    // copies, whose own partial files must not be taken for leftovers.
    removeLeftovers(plan, args[2]);
    QV_JSON result;
    result.initEmptyJSON(true);
    QV_LOG(QV_LOG_INFO, "Getting Size of every files which need to be copied");
    // The total has to be known before the first copy, because the progress is set up with it.
    const uint64_t total = getTotalFilesSize(plan);
    initCopyProgress(total);
    QV_LOG(QV_LOG_INFO, "Total Size to copy : " << total);
    for (size_t i = 0; i < plan->size(); ++i) {
        copy_and_fillJsonOutput(i, (*plan)[i], result);
    }
    QV_LOG(QV_LOG_INFO, "Writing JSON Output");
    // Written once after all actions, so the result file does not show a run that is still going
    // on.
    const QV_JSON_ERR written = result.writeJSONFile(args[2]);
    if (written != QV_JSON_NO_ERROR) {
        return refuse(kLog, "Error while writing Json Output : " + QV_JSON::getJsonErrMsg(written).Str(),
                      kResultNotWritten);
    }
    QV_LOG(QV_LOG_INFO, "Json Output exported with success");
    // Zero means that the result was written, not that each copy succeeded; the caller has to read
    // the success values in it.
    return 0;
}
