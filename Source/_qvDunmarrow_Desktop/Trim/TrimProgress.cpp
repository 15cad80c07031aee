/*
 * Turns reports about single actions into one percentage for the run. Each report stores the
 * action's fraction, then the frames done are summed again over the whole list and printed. The
 * total is counted once, at construction, so the list must be complete by then.
 */
#include "Trim/TrimProgress.h"

#include "Utils/QvLogSite.h"

std::unique_ptr<TrimProgress> g_trimProgress;

namespace {

// Whole frames done; an action never counts more than its own frames.
uint64_t doneFrames(const TrimAction& action) {
    const uint64_t frames = action.frameCount();
    const double done = static_cast<double>(frames) * static_cast<double>(action.progress);
    // Written as a negated test so that NaN also gives 0, as when an action without frames has an
    // infinite fraction.
    if (!(done > 0.0))
        return 0;
    return done >= static_cast<double>(frames) ? frames : static_cast<uint64_t>(done);
}

} // namespace

TrimProgress::TrimProgress(TrimActionList actions, std::ostream& out)
    : m_actions(std::move(actions)), m_printer(out) {
    for (const std::shared_ptr<TrimAction>& action : *m_actions)
        m_totalFrames += action->frameCount();
}

TrimAction* TrimProgress::actionAt(uint64_t index) {
    if (index < m_actions->size())
        return (*m_actions)[index].get();
    QvLogSite(__FILE__, "updateProgress")
        .log(QV_LOG_ERR, "Progress of action ", index, " refused : the run has ", m_actions->size(),
             " actions");
    return nullptr;
}

void TrimProgress::updateProgressR3D(uint64_t index, uint64_t frame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    TrimAction* action = actionAt(index);
    if (action == nullptr)
        return;
    // frame counts from the start of the source clip: with start 100 and end 200, frame 149 is the
    // 50th written and gives 0.5.
    const uint64_t written = frame - action->startFrame + 1;
    const uint64_t frames = action->endFrame - action->startFrame;
    action->progress = static_cast<float>(written) / static_cast<float>(frames);
    updateProgress(index);
}

void TrimProgress::updateProgressBRAW(uint64_t index, float percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    TrimAction* action = actionAt(index);
    if (action == nullptr)
        return;
    action->progress = percent / 100.0f;
    updateProgress(index);
}

void TrimProgress::updateProgress(uint64_t index) {
    uint64_t done = 0;
    for (const std::shared_ptr<TrimAction>& action : *m_actions)
        done += doneFrames(*action);
    // Weighted by length: with actions of 100 and 300 frames, finishing the first gives 25. A run
    // without frames stays at 0.
    const double percentage =
        m_totalFrames == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(m_totalFrames) * 100.0;
    m_printer.printFramed(ProgressLinePrinter::fileProgressJson(static_cast<int64_t>(index), percentage));
}
