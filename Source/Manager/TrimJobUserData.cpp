#include "Manager/TrimJobUserData.h"

// The trim's progress function runs under the record's lock, so that none is still running once the
// trim has abandoned the record.
void TrimJobUserData::reportProgress(float percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_abandoned && progress)
        progress(percent);
}

void TrimJobUserData::complete(int32_t jobResult) {
    std::lock_guard<std::mutex> lock(m_mutex);
    result = jobResult;
    m_completed = true;
}

bool TrimJobUserData::completedOrAbandon(int32_t& finalResult) {
    std::lock_guard<std::mutex> lock(m_mutex);
    finalResult = result;
    m_abandoned = !m_completed;
    return m_completed;
}
