/*
 * Runs the requests of a JSON file one after another and gathers their responses in a single JSON
 * document. fftrimMain parses the file, creates the temporary response file before the first
 * request runs, and hands a copy of each request to processFile, which links it into the response
 * tree and lets runRequest choose and drive a trimmer. Messages and progress come back through the
 * static callbacks of Trimmer, installed for a limited scope by two guard objects. An Exception
 * thrown by a request ends up in that request's "Result"; other exceptions stop the loop, and the
 * responses gathered so far are still written.
 */
#include "fftrim/fftrim.h"

#include "fftrim/Exception.h"
#include "fftrim/FileState.h"
#include "fftrim/JsonText.h"
#include "fftrim/Progresser.h"
#include "fftrim/RequestKeys.h"
#include "fftrim/TemporaryFile.h"
#include "fftrim/TrimmerCallbacks.h"
#include "fftrim/TrimmerFrame.h"
#include "fftrim/TrimmerSample.h"

#include <cJSON.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace {

const char* const kEngineName = "fftrim";
const char* const kEngineVersion = "6.13.2";
// Repeated log lines are collapsed.
constexpr int kLogFlags = 33;

// cJSON_Delete frees a node with all its children, so only a root may be held this way; a node
// attached to a parent belongs to that parent.
struct JsonDelete {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDelete>;

// The result of fclose is dropped here, which suits reading; writeResponses closes its stream by
// hand because it needs that result.
struct FileClose {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileClose>;

// While a request runs, its warnings and errors are also recorded in its "Result".
class MessageSink {
public:
    // The previous callback is moved aside and not called meanwhile. The lambda keeps a raw
    // pointer to result, which must therefore outlive this object.
    explicit MessageSink(cJSON* result) : m_previous(std::move(Trimmer::OnMessage)) {
        Trimmer::OnMessage = [result](LogLevel level, const std::string& text) {
            StdOutText(level, text);
            if (level == LogLevel::Warning) {
                // cJSON appends without looking for an existing key, so two warnings give two
                // "Warning" entries in the order they came.
                cJSON_AddStringToObject(result, "Warning", text.c_str());
            } else if (level != LogLevel::Info) {
                cJSON_AddStringToObject(result, "Error", text.c_str());
            }
        };
    }
    ~MessageSink() { Trimmer::OnMessage = std::move(m_previous); }
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

private:
    Trimmer::MessageCallback m_previous;
};

// The run's progress callback, removed again when the run ends.
class ProgressScope {
public:
    // Holds a reference, so the Progresser must be declared before this object and destroyed after
    // it.
    explicit ProgressScope(Progresser& progresser) {
        Trimmer::OnProgress = [&progresser](int phase, float x) { progresser.OnFileProgress(phase, x); };
    }
    ~ProgressScope() { Trimmer::OnProgress = nullptr; }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// A terminate handler must not return, hence the abort after the report.
void onTerminate() {
    StdOutCurrentException(__FILE__, __LINE__, "operator()", nullptr);
    std::abort();
}

std::string readWholeFile(const char* path) {
    FilePtr file(fopen(path, "r"));
    if (!file) {
        throw Exception("Failed to open %s", path);
    }
    std::string text;
    char buffer[65536];
    size_t count = 0;
    // Reads in blocks: 150000 bytes can arrive as 65536, 65536 and 18928, and the next count of 0
    // ends the loop. An empty file gives an empty string.
    while ((count = fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, count);
    }
    return text;
}

// A folder takes no file, and a device or FIFO would be replaced by one.
bool takesNoResponse(const char* path) {
    const FileState state(path);
    // A path where nothing exists yet is accepted, because the response file is then simply new.
    return state.exists() && !state.isRegularFile();
}

std::unique_ptr<Trimmer::Base> newTrimmer(const cJSON* request) {
    switch (Options::GetTimeMode(GetString(request, "TimeMode", "timemode"))) {
    case Options::TimeModeSample:
        return std::make_unique<Trimmer::Sample>(request);
    case Options::TimeModeFrame:
        return std::make_unique<Trimmer::Frame>(request);
    // Any other mode gets the plain Base, which is built without the request.
    default:
        return std::make_unique<Trimmer::Base>();
    }
}

// A stream index beyond the 32-bit range names no stream rather than a wrapped one.
int clampedStreamIndex(int64_t value) {
    // Example: 4294967296 would typically become 0 in a plain cast and select stream 0; here it
    // becomes INT_MAX.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Writes the responses with cJSON's formatted printer and puts them in place; false when any step failed.
bool writeResponses(TemporaryFile& file, const cJSON* root) {
    char* text = cJSON_Print(root);
    FILE* stream = text != nullptr ? fopen(file.path().c_str(), "w") : nullptr;
    bool written = false;
    if (stream != nullptr) {
        const size_t size = strlen(text);
        written = fwrite(text, 1, size, stream) == size;
        // fclose stands first so that it runs even after a short write. Buffered data may fail to
        // reach the disk only at this point, so its result counts too.
        written = fclose(stream) == 0 && written;
    }
    cJSON_free(text);
    if (!written) {
        file.discard();
        return false;
    }
    return file.commit();
}

bool endsWith(const char* text, const char* ending) {
    const std::string value(text);
    const std::string tail(ending);
    // The size test comes first because the unsigned subtraction would wrap for a shorter text.
    // For "clip.MXF" and "MXF" the comparison starts at 8 - 3 = 5.
    return value.size() >= tail.size() && value.compare(value.size() - tail.size(), tail.size(), tail) == 0;
}

// The endings count in all upper or all lower case, so "clip.Mxf" does not match. The null tests
// must precede strlen.
bool isMxfToMov(const char* input, const char* output) {
    if (input == nullptr || output == nullptr || strlen(input) < 4 || strlen(output) < 4) {
        return false;
    }
    return (endsWith(input, "MXF") || endsWith(input, "mxf")) &&
           (endsWith(output, "MOV") || endsWith(output, "mov"));
}

void runRequest(cJSON* request, cJSON* response, cJSON* result) {
    const std::unique_ptr<Trimmer::Base> trimmer = newTrimmer(request);
    trimmer->inputFile = GetString(request, kInputFileKey.key, kInputFileKey.alt);
    trimmer->outputFile = GetString(request, kOutputFileKey.key, kOutputFileKey.alt);
    // Derived from both paths, so it has to follow their assignment.
    trimmer->mxfToMov = isMxfToMov(trimmer->inputFile, trimmer->outputFile);
    StdOut(LogLevel::Info, "*******************************************");
    StdOut(LogLevel::Info, "Processing : %s", textOrNull(trimmer->inputFile));
    trimmer->unsupportedStreamMode = Options::GetUnsupportedStreamMode(
        GetString(request, "unsupported_stream_mode", "UnsupportedStreamMode"));
    trimmer->mainStreamIndex = clampedStreamIndex(GetInt(request, "MainStreamIndex"));
    const char* action = GetString(request, kActionKey.key, kActionKey.alt);
    switch (Options::GetAction(action)) {
    case Options::ActionInfo:
        trimmer->GetInfo(response, result, GetInt(request, "EnsureMainStreamFrameNumber") > 0);
        break;
    case Options::ActionTrim:
        trimmer->Render(result);
        break;
    default:
        // processFile catches this and records it as the request's "Error".
        throw Exception("Unknown action: %s", textOrNull(action));
    }
}

} // namespace

void processFile(cJSON* request, cJSON* responses) {
    cJSON* response = cJSON_CreateObject();
    // The nodes are linked into the tree before any work, so a failing request still has its
    // entry, and the request is freed together with the response root.
    cJSON_AddItemToArray(responses, response);
    cJSON_AddItemToObject(response, "Request", request);
    cJSON* result = cJSON_AddObjectToObject(response, "Result");
    const MessageSink sink(result);
    // Only Exception is handled per request; anything else, such as std::bad_alloc, passes on to
    // fftrimMain and ends the run.
    try {
        runRequest(request, response, result);
    } catch (const Exception& e) {
        e.StdOut();
        cJSON_AddStringToObject(result, "Error", e.message.c_str());
    }
}

int fftrim(const char* inputJsonPath, const char* outputJsonPath) {
    Options options;
    options.inputFile = inputJsonPath;
    options.outputFile = outputJsonPath;
    return fftrimMain(options);
}

int fftrimMain(Options options) {
    std::set_terminate(onTerminate);
    av_log_set_flags(kLogFlags);
    StdOut(LogLevel::Info, "VERSION: %s %s", kEngineName, kEngineVersion);

    // These live outside the try block so that responses finished before an exception can still be
    // written.
    JsonPtr root;
    std::unique_ptr<TemporaryFile> responseFile;
    std::string responsePath;
    bool complete = false;
    try {
        const std::string text = readWholeFile(options.inputFile);
        const JsonPtr requestDocument(ParseRequestText(text));
        const cJSON* requests = Get_cJSON(requestDocument.get(), kRequestListKey.key, kRequestListKey.alt);
        if (requests == nullptr) {
            throw Exception("Array '%s' was not found in the input JSON file.", kRequestListKey.key);
        }
        const cJSON* named = cJSON_GetObjectItemCaseSensitive(requestDocument.get(), kResponseFileKey);
        // An entry in the document wins over options.outputFile. If it is there but not a string,
        // path becomes null and the run fails below instead of falling back.
        const char* path = named != nullptr ? cJSON_GetStringValue(named) : options.outputFile;
        if (named == nullptr && path == nullptr) {
            throw Exception("String '%s' was not found in the input JSON file.", kResponseFileKey);
        }
        StdOut(LogLevel::Info, "Output JSON: %s", textOrNull(path));
        // Creating the file now makes a bad destination fail before any request is processed.
        // After a failed create() responseFile is set but root is still empty, so nothing is
        // written later.
        if (path == nullptr || takesNoResponse(path) ||
            !(responseFile = std::make_unique<TemporaryFile>(path))->create()) {
            throw Exception("Failed to create output JSON file %s", textOrNull(path));
        }
        responsePath = path;

        root.reset(cJSON_CreateObject());
        cJSON* responses = cJSON_AddArrayToObject(root.get(), "TrimResponses");
        Progresser progresser(cJSON_GetArraySize(requests));
        const ProgressScope progress(progresser);
        for (const cJSON* child = requests->child; child != nullptr; child = child->next) {
            // A deep copy is needed because the original stays owned by requestDocument; one node
            // in two trees would be freed twice.
            cJSON* request = cJSON_Duplicate(child, true);
            if (request == nullptr) {
                throw std::bad_alloc();
            }
            processFile(request, responses);
            progresser.analysed = false;
            ++progresser.fileIndex;
        }
        if (progresser.lastFraction < 1.0f) {
            progresser.nextTime = 0;
            progresser.OnFileProgress(1, 0.0f);
        }
        complete = true;
    } catch (const Exception& e) {
        e.StdOut();
    } catch (...) {
        StdOutCurrentException(__FILE__, __LINE__, "fftrimMain", nullptr);
    }
    if (!root || !responseFile) {
        return kFFtrimResponseNotWritten;
    }
    // Must come before printing, since cJSON_Print copies bytes above the ASCII range unchanged.
    RepairUtf8(root.get());
    if (!writeResponses(*responseFile, root.get())) {
        StdOut(LogLevel::Error, "Failed to write output JSON file %s", responsePath.c_str());
        return kFFtrimResponseNotWritten;
    }
    // When an exception cut the loop short, the file holds the responses so far, but the caller
    // still gets the failure code.
    return complete ? 0 : kFFtrimResponseNotWritten;
}
