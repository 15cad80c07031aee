#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>

// The kit's popup server: one JSON request names the popup to open (and may give a screen position);
// its registered handler fills the answer, printed on standard output.
namespace Popup {

// What a handler receives: the position, the parsed request and the answer to fill.
struct Parameters {
    int x = 32;
    int y = 32;
    rapidjson::Document request;
    rapidjson::Document reply;
};

struct Handler {
    int (*callback)(void* userData, Parameters* parameters) = nullptr;
    void* userData = nullptr;
};

// Prints "options:<request>", calls the handler of the request's "popup" with the position
// ("X" + 32, "Y" + 32, or 32, 32) and prints "json:<answer>". Returns the handler's result, or -1
// for a request that is refused (with a message on standard error) or names no registered popup.
int ProcessRequest(const std::string& options, const std::map<std::string, Handler>& handlers);

} // namespace Popup
