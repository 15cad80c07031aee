#include "Utils/qvKeptUntilExit.h"

#include <mutex>
#include <vector>

void qvKeptUntilExit::keep(std::shared_ptr<const void> object) {
    // Never deleted, so no destructor runs at exit; still reachable, so no leak checker reports it.
    static auto* const kept = new std::vector<std::shared_ptr<const void>>();
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(object));
}
