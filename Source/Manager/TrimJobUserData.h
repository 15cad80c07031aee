#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The user data of a trim job: made by the trim, read by the SDK callbacks on the SDK's threads. The trim
// presets result to 1; the completion stores the job's final result there (0 = success). A trim that
// stops waiting before the completion has run abandons the record: it reports no more progress, and it
// must stay alive until the completion has run or the codec is released (qvBRAW_Manager keeps it).
struct TrimJobUserData {
    std::function<int(float)> progress;
    uint64_t reserved = 0;
    int32_t result = 1;
    // What the job writes, kept as long as the record: a late job's output goes with it.
    std::shared_ptr<void> jobOutput;

    // From the SDK's progress callback: calls progress unless the record was abandoned.
    void reportProgress(float percent);
    // From the SDK's completion callback.
    void complete(int32_t jobResult);
    // After the codec's flush: true when the completion has run; otherwise the record is abandoned from
    // now on. finalResult receives result as it is then.
    bool completedOrAbandon(int32_t& finalResult);

private:
    std::mutex m_mutex;
    bool m_completed = false;
    bool m_abandoned = false;
};
