#pragma once

#include "Manager/BlackmagicRawAPI.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace braw_standin {

// A pipeline the iterator lists before the CPU one, for tests of the pipeline search.
struct ExtraPipeline {
    uint32_t pipeline = 0;
    bool deviceIteratorFails = false;
    bool deviceFails = false;
};

// Process-wide switches of the stand-in: call recording and injected failures for the calls that no
// clip file reaches (codec, configuration, pipelines), and extra pipelines. Used by unit tests that
// link the stand-in in-process; the loaded module keeps its own, untouched instance.
class Recorder {
public:
    static Recorder& instance();

    void reset();
    void enableRecording(bool enabled);
    void record(const std::string& call);
    std::vector<std::string> calls() const;

    void injectFailure(const std::string& call, HRESULT code);
    // S_OK when no failure was injected for the call.
    HRESULT failureFor(const std::string& call) const;

    void addPipeline(const ExtraPipeline& pipeline);
    std::vector<ExtraPipeline> extraPipelines() const;
    void setCpuInstructionSets(const std::vector<uint32_t>& instructionSets);
    std::vector<uint32_t> cpuInstructionSets() const;

private:
    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::vector<std::string> m_calls;
    std::map<std::string, HRESULT> m_failures;
    std::vector<ExtraPipeline> m_pipelines;
    std::vector<uint32_t> m_cpuInstructionSets{brawInstructionSet::kAvx2};
};

// The four characters of a code.
std::string fourCCText(uint32_t code);

} // namespace braw_standin
