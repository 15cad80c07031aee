/*
 * Checks how a qvBRAW_Instance finds and loads the Blackmagic RAW library, and how it then chooses
 * a pipeline and device to decode with. The first fixture lays out library folders on disk, calls
 * init() and reads the outcome from the instance's fields and the captured log. The second gets an
 * instance built on an in-process SDK: a test first sets devices and pipelines on the recorder,
 * then runs initPipeline, then inspects the record left in m_pipeline. Both fixtures call
 * Release() on the instance in their destructors, after the test body and its local objects are
 * gone.
 */
#include "Manager/Instance.h"

#include "support/TempDir.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/braw/StandinSession.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using Library = dmtest::BrawStandinInstall::Library;
using testing::Contains;
using testing::ElementsAre;

// The log is declared before the instance, so it is built first and destroyed last, and still
// captures while the instance is released.
class InstanceTest : public testing::Test {
protected:
    dmtest::LogCapture log{QV_LOG_INFO};
    qvBRAW_Instance instance{QV_PLUGIN_HALVANE_DESKTOP};

    ~InstanceTest() override { instance.Release(); }
};

// The plain-name folder holds a library one byte too long, so picking that folder first would show
// at once in the folder path and in the size check. The default install provides the accepted
// library, 3506416 bytes long.
TEST_F(InstanceTest, LoadsTheFrameworkOfTheBundleIdentifierFolderFirst) {
    dmtest::BrawStandinInstall install;
    install.installUnder("DunmarrowPanel", Library::OneByteLonger);
    EXPECT_EQ(instance.init(), 0);
    EXPECT_TRUE(instance.m_bmInit);
    EXPECT_NE(instance.m_factory, nullptr);
    EXPECT_EQ(instance.m_frameworkFolder.ToString(), install.processUtils());
    EXPECT_THAT(log.messages(), Contains("Succeeded in creating IBlackmagicRawFactory with this path " +
                                         install.processUtils()));
    EXPECT_TRUE(instance.isTheDllLastVersion());
    EXPECT_THAT(log.messages(), Contains("Dll Filesize : 3506416"));

    // A repeated init() returns 1, the same value as a failed one, yet keeps the loaded factory.
    // Callers that need to know whether a library is loaded can read m_bmInit instead of the
    // return value.
    IBlackmagicRawFactory* factory = instance.m_factory;
    EXPECT_EQ(instance.init(), 1);
    EXPECT_EQ(instance.m_factory, factory);
}

// Only the plain-name folder is filled here. The first attempt, at the identifier folder,
// therefore leaves its failure line in the log before the second attempt succeeds.
TEST_F(InstanceTest, FallsBackToThePlainNameFolder) {
    dmtest::BrawStandinInstall install(Library::Honest, "DunmarrowPanel");
    EXPECT_EQ(instance.init(), 0);
    EXPECT_EQ(instance.m_frameworkFolder.ToString(), install.processUtils("DunmarrowPanel"));
    EXPECT_THAT(log.messages(), Contains("Failed to create IBlackmagicRawFactory with this path " +
                                         install.processUtils("com.tessivane.dunmarrowpanel")));
}

// Each folder tried leaves its own failure line, so the log shows that the second folder was still
// attempted after the first one failed.
TEST_F(InstanceTest, WithoutAnyLibraryBothAttemptsFail) {
    dmtest::BrawStandinInstall install(Library::Missing);
    EXPECT_EQ(instance.init(), 1);
    EXPECT_FALSE(instance.m_bmInit);
    EXPECT_EQ(instance.m_factory, nullptr);
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages,
                Contains("Failed to create IBlackmagicRawFactory with this path " + install.processUtils()));
    EXPECT_THAT(messages, Contains("Failed to create IBlackmagicRawFactory with this path " +
                                   install.processUtils("DunmarrowPanel")));
}

// A library is measured before it is loaded: 3506416 + 1 = 3506417 bytes is refused, and
// m_libraryOfAnotherSize records why. The manager has a separate error text for that case.
TEST_F(InstanceTest, ALibraryOfAnotherSizeIsNeverLoadedAndTheNextFolderIsTried) {
    dmtest::BrawStandinInstall install(Library::OneByteLonger);
    EXPECT_EQ(instance.init(), 1);
    EXPECT_TRUE(instance.m_libraryOfAnotherSize);
    EXPECT_THAT(log.messages(), Contains("Library of another size not loaded : 3506417"));
    // The failed init() can be repeated. The identifier folder still holds the refused library, so
    // the second run has to pass over it and take the plain-name folder.
    install.installUnder("DunmarrowPanel", Library::Honest);
    EXPECT_EQ(instance.init(), 0);
    EXPECT_EQ(instance.m_frameworkFolder.ToString(), install.processUtils("DunmarrowPanel"));
}

// The check measures the file on disk at each call and not just once at load time, so the answer
// can change while the library stays loaded.
TEST_F(InstanceTest, TheVersionCheckWantsTheExactSizeAndFallsBackToThePanelFolders) {
    dmtest::BrawStandinInstall install;
    ASSERT_EQ(instance.init(), 0);
    // The library grows by a byte after it was loaded.
    std::ofstream(install.processUtils() + "BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI",
                  std::ios::binary | std::ios::app)
        .put('\0');
    // The temporary stream is closed at the end of its statement, so the extra byte is on disk
    // before the size is read.
    EXPECT_FALSE(instance.isTheDllLastVersion());
    EXPECT_THAT(log.messages(), Contains("Dll Filesize : 3506417"));

    // With no file under the loaded folder, the check turns to the two panel folders. The
    // identifier folder still holds the 3506417-byte file, so the answer remains false.
    instance.m_frameworkFolder.SetFromUtf8Str("/nonexistent/");
    EXPECT_FALSE(instance.isTheDllLastVersion());
    // A good library in the plain-name folder does not help yet, because the wrong-sized file in
    // the identifier folder is found first and decides the result.
    install.installUnder("DunmarrowPanel", Library::Honest);
    EXPECT_FALSE(instance.isTheDllLastVersion());
    // Once the identifier folder has no library file, the check reaches the plain-name folder and
    // passes. A file that is not there is logged with size -1.
    install.installUnder("com.tessivane.dunmarrowpanel", Library::Missing);
    std::filesystem::remove(install.processUtils() +
                            "BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI");
    EXPECT_TRUE(instance.isTheDllLastVersion());
    EXPECT_THAT(log.messages(), Contains("Dll Filesize : -1"));
}

// The initializer of instance uses sdk and dir, so both must stay declared above it. The fixture
// owns the raw pointer: it calls Release() and then deletes it, while the SDK session and the
// folder still exist.
class InstancePipelineTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    qvBRAW_Instance* instance = dmtest::makeInProcessInstance(sdk, dir.path() + "/");

    ~InstancePipelineTest() override {
        instance->Release();
        delete instance;
    }

    // Returns true when a device was found. The last two flags loosen the search: one accepts a
    // pipeline other than the asked one, the other accepts any instruction set.
    bool search(uint32_t pipeline, uint32_t instructionSet, bool anyPipeline, bool anyInstructionSet) {
        return instance->initPipeline(pipeline, instructionSet, anyPipeline, anyInstructionSet);
    }
};

// AVX2 is asked for but the sole CPU device offers SSE41. As any instruction set will do, device 0
// is taken, and the record reports SSE41, what the device has, not what was asked.
TEST_F(InstancePipelineTest, TheCpuPipelineTakesItsFirstDeviceWhateverItsInstructionSet) {
    sdk.recorder().setCpuInstructionSets({brawInstructionSet::kSse41});
    sdk.recorder().enableRecording(true);
    ASSERT_TRUE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, false, true));
    const qvBRAW_GPU_Pipeline& record = *instance->m_pipeline;
    EXPECT_EQ(record.pipeline, brawPipeline::kCpu);
    EXPECT_EQ(record.resourceType, brawBufferKind::kCpu);
    EXPECT_EQ(record.instructionSet, brawInstructionSet::kSse41);
    EXPECT_EQ(record.interop, brawInterop::kNone);
    // The recorder was switched on before the search, so the empty list proves that a CPU device
    // is not asked for its pipeline.
    EXPECT_THAT(dmtest::StandinSession::recorded("Device.GetPipeline"), testing::IsEmpty());
    EXPECT_EQ(record.to_string(), "- Pipeline Infos : \n"
                                  "    - Instruction set : SSE41\n"
                                  "    - Device Index : 0\n"
                                  "    - Interop : None\n"
                                  "    - Name : Stand-in cpub 0\n"
                                  "    - Pipeline Name : CPU");
    EXPECT_THAT(log.messages(), Contains("Replacing old pipeline with new one created"));
}

// Strict search passes over CUDA without even creating its device iterator, hence the single
// recorded call for the CPU.
TEST_F(InstancePipelineTest, OtherPipelinesAreSkippedUnlessAnyPipelineWillDo) {
    sdk.recorder().addPipeline({brawPipeline::kCuda, false, true});
    sdk.recorder().enableRecording(true);
    ASSERT_TRUE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, false, true));
    EXPECT_THAT(dmtest::StandinSession::recorded("Factory.CreatePipelineDeviceIterator"),
                ElementsAre("Factory.CreatePipelineDeviceIterator cpub"));

    // With any pipeline allowed, CUDA is tried, its device cannot be created, and the search moves
    // on until the CPU succeeds. A failing device is thus not fatal, unlike a failing iterator.
    ASSERT_TRUE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, true, true));
    EXPECT_EQ(instance->m_pipeline->pipeline, brawPipeline::kCpu);
    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages, Contains("-- New Pipeline : CUDA"));
    EXPECT_THAT(messages, Contains("- Error while creating Device : -2147483640"));
}

// Here OpenCL fails one step earlier, at the device iterator, and the search stops with false
// although a CPU device is available. The pointer comparison shows that the old record is neither
// replaced nor cleared.
TEST_F(InstancePipelineTest, AFailingDeviceIteratorEndsTheSearchAndKeepsThePreviousRecord) {
    ASSERT_TRUE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, false, true));
    qvBRAW_GPU_Pipeline* previous = instance->m_pipeline;
    sdk.recorder().addPipeline({brawPipeline::kOpenCL, true, false});
    EXPECT_FALSE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, true, true));
    EXPECT_EQ(instance->m_pipeline, previous);
    EXPECT_THAT(log.messages(), Contains("- Error while creating Device Iterator : -2147483640"));
}

// Device 0 offers SSE41 and device 1 AVX2. With the instruction set made binding, the search goes
// past device 0 and records index 1.
TEST_F(InstancePipelineTest, AnAskedInstructionSetIsLookedForAmongTheFurtherDevices) {
    sdk.recorder().setCpuInstructionSets({brawInstructionSet::kSse41, brawInstructionSet::kAvx2});
    ASSERT_TRUE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, false, false));
    EXPECT_EQ(instance->m_pipeline->deviceIndex, 1u);
    EXPECT_EQ(instance->m_pipeline->instructionSet, brawInstructionSet::kAvx2);

    // No device offers AVX, so the search runs beyond the last device and reports the error met
    // there. The record of the earlier search, index 1, stays in place.
    EXPECT_FALSE(search(brawPipeline::kCpu, brawInstructionSet::kAvx, false, false));
    EXPECT_EQ(instance->m_pipeline->deviceIndex, 1u);
    EXPECT_THAT(
        log.messages(),
        Contains("- Error while creating Device, Instruction asked not found and Error : -2147483640"));
}

// Both flags are loosened, so a CPU device would be accepted; only the cleared m_bmInit stops the
// search, before any record is made.
TEST_F(InstancePipelineTest, NothingIsSearchedWithoutAFactory) {
    instance->m_bmInit = false;
    EXPECT_FALSE(search(brawPipeline::kCpu, brawInstructionSet::kAvx2, true, true));
    EXPECT_EQ(instance->m_pipeline, nullptr);
}

} // namespace
