// The JSON text every reader goes through: whatever parses is written back, and the written text must
// read back to itself.
#include "Utils/QV_JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fault(const char* what, const qvUtf8String& written) {
    std::fprintf(stderr, "%s: %s\n", what, written.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QV_JSON json;
    if (json.readJSONStr(qvUtf8String(std::string(reinterpret_cast<const char*>(data), size))) !=
        QV_JSON_NO_ERROR)
        return 0;
    const qvUtf8String written = json.generateJsonFinalString();
    if (written.Empty())
        return 0;
    QV_JSON again;
    if (again.readJSONStr(written) != QV_JSON_NO_ERROR)
        fault("the written text does not parse", written);
    if (again.generateJsonFinalString() != written)
        fault("the written text reads back to another value", written);
    return 0;
}
