/*
 * Follows a qvBRAW_Manager from init() to Release(), including the change of codec in between.
 * init() takes an instance, creates the codec, obtains the configuration, resource and decoder
 * interfaces from it and sets the callback; a failure ends up as text in m_errorInfo. Tests using
 * BrawManagerSession or BrawStandinInstall work with a library installed on disk, while
 * ManagerInProcessTest uses an SDK session whose recorder can fail a chosen call or list the calls
 * made. Recording is switched on after the set-up, so that the lists hold just the calls under
 * test.
 */
#include "Manager/Manager.h"

#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawManagerSession.h"
#include "support/braw/StandinSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Library = dmtest::BrawStandinInstall::Library;
using testing::Contains;
using testing::ElementsAre;

// A CPU start fills the first manual decoder flow and leaves the second null, so code using
// m_manualDecoderFlow2 has to expect a null pointer.
TEST(ManagerTest, StartsWithTheStandinModuleAndLogsTheCodecConfiguration) {
    dmtest::BrawManagerSession session;
    qvBRAW_Manager& manager = *session.manager;
    ASSERT_EQ(session.initResult, 0);
    EXPECT_FALSE(manager.m_errorInfo.isError);
    EXPECT_NE(manager.m_codec, nullptr);
    EXPECT_NE(manager.m_configuration, nullptr);
    EXPECT_NE(manager.m_configurationEx, nullptr);
    EXPECT_NE(manager.m_resourceManager, nullptr);
    EXPECT_NE(manager.m_manualDecoderFlow1, nullptr);
    EXPECT_EQ(manager.m_manualDecoderFlow2, nullptr);
    EXPECT_NE(manager.m_callback, nullptr);
    const std::vector<std::string> messages = session.log.messages();
    EXPECT_THAT(messages, Contains("Succeeded in creating IBlackmagicRawFactory with this path " +
                                   session.install.processUtils()));
    EXPECT_THAT(messages, Contains("Dll Filesize : 3506416"));
    const std::vector<std::string> configuration = {
        "Thread : ",
        "    - Count : 1",
        "    - MaxCount : 1",
        "Pipeline supported : ",
        "    - CPU : 1",
        "    - CUDA : 0",
        "    - METAL : 0",
        "    - OPENCL : 0",
        "General Infos : ",
        "    - Current Pipeline : CPU",
        "    - WriteMetadataPerFrame : 0",
        "    - Version : Stand-in 1.0",
        "    - Camera Supported Version : Stand-in cameras 1.0",
    };
    // The 13 configuration lines are compared as one block starting at the thread heading. A line
    // dropped, reordered or logged in between makes the test fail, which separate Contains checks
    // would not notice.
    const auto first = std::find(messages.begin(), messages.end(), "Thread : ");
    ASSERT_NE(first, messages.end());
    EXPECT_EQ(std::vector<std::string>(first, first + configuration.size()), configuration);
}

// One row of the table: the library to install, then the text expected in m_errorInfo and the line
// expected in the log.
struct StartFailure {
    const char* label;
    Library library;
    const char* error;
    const char* logLine;
};

// Neither library gets loaded, but the user is told different things: one text says that no
// library was found, the other that its version is wrong.
TEST(ManagerTest, AStartWithoutTheRightLibraryFailsWithItsText) {
    const StartFailure cases[] = {
        {"no library", Library::Missing,
         "Blackmagic RAW library hasn't been found - Please Reinstall our Software from our website",
         "qvBRAW_Manager init - Instance BMInit was false"},
        {"one byte too long", Library::OneByteLonger,
         "Blackmagic RAW library has not the good version  - Please Reinstall our Software from our website",
         "qvBRAW_Manager init - BlackmagicRawAPI seems to be an old version."},
    };
    for (const StartFailure& c : cases) {
        SCOPED_TRACE(c.label);
        // Created inside the loop, so each row starts from its own folders, log and manager. The
        // manager is declared last and is therefore destroyed before the log and the install.
        dmtest::BrawStandinInstall install(c.library);
        dmtest::LogCapture log(QV_LOG_INFO);
        qvBRAW_Manager manager;
        auto* instance = new qvBRAW_Instance(QV_PLUGIN_HALVANE_DESKTOP);
        // The result is ignored on purpose: the manager has to notice by itself that the instance
        // has no usable library.
        instance->init();
        EXPECT_EQ(manager.init(instance), 1);
        EXPECT_TRUE(manager.m_errorInfo.isError);
        EXPECT_EQ(manager.m_errorInfo.messageText(), c.error);
        EXPECT_THAT(log.messages(), Contains(c.logLine));
        EXPECT_EQ(manager.m_codec, nullptr);
    }
}

// The idle manager belongs to no session, yet its message is looked up in the session's log, which
// captures lines from any manager alive at the time.
TEST(ManagerTest, ANullInstanceAndASecondInitAreRefused) {
    dmtest::BrawManagerSession session;
    qvBRAW_Manager idle;
    EXPECT_EQ(idle.init(nullptr), 1);
    EXPECT_EQ(idle.m_errorInfo.messageText(), qvBRAW_Manager::kNotInitialized);
    EXPECT_TRUE(session.logged("qvBRAW_Manager init - Instance is nullptr !"));

    // A successful init() clears the error state, and the log line shows that init() expects to
    // find that state set, so a second call is refused. The codec survives, but m_instance already
    // points to the new instance when the call returns 1.
    IBlackmagicRaw* codec = session.manager->m_codec;
    auto* second = new qvBRAW_Instance(QV_PLUGIN_HALVANE_DESKTOP);
    EXPECT_EQ(session.manager->init(second), 1);
    EXPECT_EQ(session.manager->m_instance, second);
    EXPECT_EQ(session.manager->m_codec, codec);
    EXPECT_TRUE(session.logged("m_errorInfo should be on Error at init"));
}

// The manager is declared last, so it is destroyed first, while the SDK session, the folder and
// the log it works with still exist.
class ManagerInProcessTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    qvBRAW_Manager manager;

    int start() { return manager.init(dmtest::makeInProcessInstance(sdk, dir.path() + "/")); }
};

// Pairs the SDK call to fail with the text that m_errorInfo must then hold.
struct SetUpFailure {
    const char* call;
    const char* error;
};

// Each row makes one set-up call fail while the ones before it succeed, so the text tells which
// step broke.
TEST_F(ManagerInProcessTest, EachCodecSetUpStepFailsWithItsText) {
    const SetUpFailure cases[] = {
        {"CreateCodec", "Blackmagic Factory creation error : Abnormal error."},
        {"QueryConfiguration", "Impossible to Query BlackmagicRawConfiguraton from Codec"},
        {"QueryConfigurationEx", "Impossible to Get ConfigurationEx from Codec"},
        {"GetResourceManager", "Impossible to Get ResourceManager from ConfigurationEx"},
        {"QueryManualDecoderFlow1", "Impossible to Get ManualDecoderCPU from Codec"},
        {"SetCallback", "Blackmagic Callback setting error : Abnormal error."},
    };
    for (const SetUpFailure& c : cases) {
        SCOPED_TRACE(c.call);
        // Clears the failure injected by the previous row. Otherwise CreateCodec would go on
        // failing in the second row, and its text would hide that of QueryConfiguration.
        sdk.recorder().reset();
        sdk.recorder().injectFailure(c.call, E_FAIL);
        qvBRAW_Manager failing;
        EXPECT_EQ(failing.init(dmtest::makeInProcessInstance(sdk, dir.path() + "/")), 1);
        EXPECT_EQ(failing.m_errorInfo.messageText(), c.error);
    }
    // The log is shared by the whole loop, so it can be searched once at the end. E_FAIL appears
    // in it as the decimal number -2147483640.
    EXPECT_THAT(log.messages(),
                Contains("qvBRAW_Manager init - Failed to create IBlackmagicRaw (CreateCodec function) : "
                         "-2147483640"));
    EXPECT_THAT(log.messages(), Contains("Impossible to Get ManualDecoderCPU from Codec-2147483640"));
}

// The objects are released in the reverse of the order in which the set-up table lists them, so
// the codec goes last, after the interfaces obtained from it.
TEST_F(ManagerInProcessTest, ReleaseGivesUpTheCodecObjectsInOrderAndCanRunTwice) {
    ASSERT_EQ(start(), 0);
    sdk.recorder().enableRecording(true);
    EXPECT_EQ(manager.Release(), 0);
    EXPECT_THAT(sdk.recorder().calls(),
                ElementsAre("ManualDecoderFlow1.Release", "ResourceManager.Release",
                            "ConfigurationEx.Release", "Configuration.Release", "Codec.Release"));
    EXPECT_EQ(manager.m_codec, nullptr);
    EXPECT_EQ(manager.m_callback, nullptr);
    // The second call finds the pointers already null: the number of recorded calls stays at five,
    // so nothing is released twice.
    EXPECT_EQ(manager.Release(), 0);
    EXPECT_EQ(sdk.recorder().calls().size(), 5u);
    EXPECT_THAT(log.messages(), Contains("Releasing Global Manager"));
}

// A new geometry first has desqueeze and flip disabled, and the manager's options are applied on
// top. The first geometry accounts for two of the recorded calls and the second for four: each
// setting is disabled, then set to the metadata or vertical flip value.
TEST_F(ManagerInProcessTest, GeometriesAreDisabledUnlessAskedFromMetadataOrFlipped) {
    ASSERT_EQ(start(), 0);
    sdk.recorder().enableRecording(true);
    IBlackmagicRawClipGeometry* geometry = nullptr;
    ASSERT_EQ(manager.createGeometryForClip(&geometry), S_OK);
    // The caller holds a reference to the geometry it receives and must release it before the
    // pointer is reused.
    geometry->Release();
    manager.m_geometryFromMetadata = true;
    manager.m_flipVertical = true;
    ASSERT_EQ(manager.createGeometryForClip(&geometry), S_OK);
    geometry->Release();
    EXPECT_THAT(dmtest::StandinSession::recorded("ClipGeometry.Set"),
                ElementsAre("ClipGeometry.SetDesqueeze dsbl", "ClipGeometry.SetFlip dsbl",
                            "ClipGeometry.SetDesqueeze dsbl", "ClipGeometry.SetDesqueeze meta",
                            "ClipGeometry.SetFlip dsbl", "ClipGeometry.SetFlip flpy"));
    EXPECT_THAT(log.messages(), Contains("Opening Clip with Flip Vertical"));

    // An SDK error is handed back unchanged as the return value, besides being logged.
    sdk.recorder().injectFailure("CreateClipGeometry", E_FAIL);
    EXPECT_EQ(manager.createGeometryForClip(&geometry), E_FAIL);
    EXPECT_THAT(log.messages(), Contains("Impossible to Create Clip Geometry .. -2147483640"));
}

// Changing the codec invalidates the clips opened with the old one, so they are closed and opened
// again. The ids remain valid and lead to clips with a new SDK object.
TEST_F(ManagerInProcessTest, ANewCodecClosesAndReloadsEveryClip) {
    ASSERT_EQ(start(), 0);
    uint64_t ids[3];
    for (int i = 0; i < 3; ++i) {
        const std::string path = dmtest::BrawClipFile().write(dir.file("clip" + std::to_string(i) + ".braw"));
        ASSERT_EQ(manager.AddClipIfNew(path, ids[i], nullptr), 0);
    }
    // Closed before recording starts, so its release is not counted: three clips minus this one
    // leaves the two ClipEx releases expected below. The reload nevertheless opens it again.
    manager.CloseClip(ids[1]);
    sdk.recorder().enableRecording(true);
    ASSERT_EQ(manager.initFromFramework(false, false, brawPipeline::kCpu, nullptr, nullptr), 0);
    EXPECT_THAT(dmtest::StandinSession::recorded("Codec.Release"), ElementsAre("Codec.Release"));
    EXPECT_EQ(dmtest::StandinSession::recorded("ClipEx.Release").size(), 2u);
    for (uint64_t id : ids) {
        std::shared_ptr<qvBRAW_Clip> clip = manager.GetClip(id);
        EXPECT_TRUE(clip->m_isOpen);
        EXPECT_NE(clip->m_BM, nullptr);
    }
    // The queue is flushed as part of the change, even though it holds nothing here: size 0 before
    // and 0 after.
    EXPECT_THAT(log.messages(), Contains("Flushing Queue - size before/after :0/0"));
}

// Asking for the pipeline in use returns 0 and keeps the very same codec, which spares the clips a
// needless reload.
TEST_F(ManagerInProcessTest, SwitchingToTheSamePipelineChangesNothing) {
    ASSERT_EQ(start(), 0);
    IBlackmagicRaw* codec = manager.m_codec;
    EXPECT_EQ(manager.setCodecFromFrameWork(QV_GPU_DEVICE_FRAMEWORK_CPU, nullptr, nullptr), 0);
    EXPECT_EQ(manager.m_codec, codec);
    EXPECT_THAT(log.messages(), Contains("Setting Codec to Framework : CPU"));
    EXPECT_THAT(log.messages(), Contains("Pipeline already set - No need to do anything here"));

    // No Metal pipeline was added to the recorder, so the search fails. The codec must stay the
    // old one: a failed switch leaves the manager with what it had.
    EXPECT_EQ(manager.setCodecFromFrameWork(QV_GPU_DEVICE_FRAMEWORK_METAL, nullptr, nullptr), 1);
    EXPECT_THAT(log.messages(), Contains("Pipeline Init Failed"));
    EXPECT_EQ(manager.m_codec, codec);
}

} // namespace
