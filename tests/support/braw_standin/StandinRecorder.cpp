#include "StandinRecorder.h"

namespace braw_standin {

Recorder& Recorder::instance() {
    static Recorder recorder;
    return recorder;
}

// Brings back the defaults of a new recorder. Recording is off afterwards, so a test has to enable
// it again.
void Recorder::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recording = false;
    m_calls.clear();
    m_failures.clear();
    m_pipelines.clear();
    m_cpuInstructionSets = {brawInstructionSet::kAvx2};
}

void Recorder::enableRecording(bool enabled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recording = enabled;
}

void Recorder::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording)
        m_calls.push_back(call);
}

std::vector<std::string> Recorder::calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void Recorder::injectFailure(const std::string& call, HRESULT code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures[call] = code;
}

HRESULT Recorder::failureFor(const std::string& call) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A lookup with operator[] would add an entry and is not possible in a const method.
    const auto found = m_failures.find(call);
    return found != m_failures.end() ? found->second : S_OK;
}

void Recorder::addPipeline(const ExtraPipeline& pipeline) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pipelines.push_back(pipeline);
}

std::vector<ExtraPipeline> Recorder::extraPipelines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pipelines;
}

void Recorder::setCpuInstructionSets(const std::vector<uint32_t>& instructionSets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cpuInstructionSets = instructionSets;
}

std::vector<uint32_t> Recorder::cpuInstructionSets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cpuInstructionSets;
}

std::string fourCCText(uint32_t code) {
    std::string text(4, ' ');
    // The highest byte comes first: 0x41424344 gives "ABCD".
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

} // namespace braw_standin
