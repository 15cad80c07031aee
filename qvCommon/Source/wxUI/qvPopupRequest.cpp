/*
 * Serves one JSON request by checking it, finding the handler registered under its "popup" name
 * and printing the reply which that handler filled in. Parameters lives only for the duration of
 * ProcessRequest, so a handler must not keep the pointer.
 */
#include "wxUI/qvPopupRequest.h"

#include "Utils/QvJsonText.h"

#include <rapidjson/stringbuffer.h>

#include <climits>
#include <cstdio>

namespace Popup {

namespace {

// Why a request cannot be served, or nullptr when it can.
const char* refusal(const rapidjson::Document& request) {
    if (!request.IsObject()) {
        return "the request is not a JSON object";
    }
    if (!request.HasMember("popup") || !request.HasMember("owner")) {
        return "the request needs \"popup\" and \"owner\"";
    }
    if (!request["popup"].IsString()) {
        return "\"popup\" is not a string";
    }
    for (const char* axis : {"X", "Y"}) {
        // The limit leaves room for the 32 added later, so that the sum cannot overflow an int.
        if (request.HasMember(axis) && (!request[axis].IsInt() || request[axis].GetInt() > INT_MAX - 32)) {
            return "\"X\" and \"Y\" must be whole numbers of a screen";
        }
    }
    return nullptr;
}

} // namespace

int ProcessRequest(const std::string& options, const std::map<std::string, Handler>& handlers) {
    std::printf("options:%s\n", options.c_str());
    Parameters parameters;
    QvJsonText::parse(options, parameters.request);
    parameters.reply.SetObject();
    if (const char* reason = refusal(parameters.request)) {
        std::fprintf(stderr, "Popup request refused: %s\n", reason);
        std::fflush(stdout);
        return -1;
    }
    const rapidjson::Value& popup = parameters.request["popup"];
    const std::string name(popup.GetString(), popup.GetStringLength());
    auto& allocator = parameters.reply.GetAllocator();
    parameters.reply.AddMember("popup", rapidjson::Value(name.c_str(), allocator), allocator);
    // Both axes are needed: X 100 and Y 50 give 132 and 82, while X alone leaves the default 32,
    // 32.
    if (parameters.request.HasMember("X") && parameters.request.HasMember("Y")) {
        parameters.x = parameters.request["X"].GetInt() + 32;
        parameters.y = parameters.request["Y"].GetInt() + 32;
    }
    int result = -1;
    const auto found = handlers.find(name);
    // An entry with a null callback counts as not registered. The reply is still printed then,
    // holding just the popup's name, and the result stays -1.
    if (found != handlers.end() && found->second.callback != nullptr) {
        result = found->second.callback(found->second.userData, &parameters);
    }
    rapidjson::StringBuffer text;
    QvJsonText::writeCompact(parameters.reply, text);
    std::printf("json:%s\n", text.GetString());
    std::fflush(stdout);
    return result;
}

} // namespace Popup
