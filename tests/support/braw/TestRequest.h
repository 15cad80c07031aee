#pragma once

#include "Manager/Request.h"

#include <atomic>
#include <functional>
#include <thread>

namespace dmtest {

// A frame request whose hooks count their calls; ProcessReadFrame runs onRead when set (else goes on
// to decode) and the completion callback records how often and on which thread it ran.
class TestRequest : public qvBRAW_Request {
public:
    TestRequest() : qvBRAW_Request(true, nullptr) {
        m_completionCallback = [this](qvBRAW_Request*) {
            completionThread = std::this_thread::get_id();
            ++completions;
            return 0;
        };
    }

    std::function<int(TestRequest&, IBlackmagicRawFrame*)> onRead;
    // Converts the processed image as soon as it is ready; `converted` then holds the result.
    bool convertWhenProcessed = false;
    std::atomic<int> converted{-1};
    std::atomic<int> reads{0};
    std::atomic<int> begun{0};
    std::atomic<int> cancelled{0};
    std::atomic<int> completions{0};
    std::thread::id completionThread;

    int ProcessReadFrame(IBlackmagicRawFrame* frame) override {
        ++reads;
        return onRead ? onRead(*this, frame) : 0;
    }
    int BeginProcessing() override {
        ++begun;
        if (convertWhenProcessed)
            converted = LaunchHeavyProcessing();
        return 0;
    }
    void OnCancelled() override { ++cancelled; }
};

} // namespace dmtest
