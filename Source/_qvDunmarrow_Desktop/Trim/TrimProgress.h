#pragma once

#include "Trim/TrimAction.h"
#include "Utils/ProgressLinePrinter.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>

// The overall progress of a trim run over all its actions, counted in whole frames, printed as one
// <<{"currentFileIndex": i,"progress": p}>> line per update. The SDKs report from their own threads:
// one mutex serialises every update with its line.
class TrimProgress {
public:
    TrimProgress(TrimActionList actions, std::ostream& out);

    // The action has just written that frame (counted in the source clip).
    void updateProgressR3D(uint64_t index, uint64_t frame);
    // The action is that percentage (0 to 100) done.
    void updateProgressBRAW(uint64_t index, float percent);

    uint64_t totalFrames() const { return m_totalFrames; }

private:
    // With the mutex held. An index outside the list is refused: nothing changes, no line.
    TrimAction* actionAt(uint64_t index);
    void updateProgress(uint64_t index);

    std::mutex m_mutex;
    uint64_t m_totalFrames = 0;
    TrimActionList m_actions;
    ProgressLinePrinter m_printer;
};

// The progress of the current trim run; empty until the trim command makes one.
extern std::unique_ptr<TrimProgress> g_trimProgress;
