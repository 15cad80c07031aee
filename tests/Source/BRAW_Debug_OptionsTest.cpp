/*
 * Loads, exports and updates the debug options against an ini file in a temporary home, then
 * checks both the fields in memory and the exact bytes on disk. The fixture fills the global
 * configuration so that the code under test looks in the folder the helpers write to. Load tests
 * go from raw text to fields, export tests from fields to text, and failure tests break the path
 * or the write and check what survived. The options singleton outlives a single test, so each test
 * that changes it resets it at the end.
 */
#include "BRAW_Debug_Options.h"

#include "qvConfig/QvConfig.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own home with the product's names filled in, as at start-up.
class BRAWDebugOptionsTest : public testing::Test {
protected:
    // The copy must be taken before setBuildValues changes g_config, because TearDown puts that
    // copy back. The configuration is a global, so without the restore the product names set here
    // would reach tests outside this fixture.
    void SetUp() override {
        savedConfig = g_config;
        g_config.setBuildValues();
    }
    void TearDown() override { g_config = savedConfig; }

    // The path is spelled out by hand instead of being asked from the code under test, so a change
    // of the location on disk makes the tests fail.
    std::string productFolder() const {
        return home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    }
    std::string iniPath() const { return productFolder() + "/Dunmarrow_options.ini"; }

    void writeIni(const std::string& text) const {
        // create_directories does nothing when the folder is already there, so one test can write
        // the file several times, as the loop over the load cases does.
        fs::create_directories(productFolder());
        dmtest::writeFile(iniPath(), text);
    }
    std::string readIni() const { return dmtest::readFile(iniPath()); }
    BRAWDebugOptions loaded(const std::string& text) const {
        writeIni(text);
        // A new object for each call keeps fields set by one case from showing up in the next.
        BRAWDebugOptions options;
        options.load();
        return options;
    }
    // Used to see whether an export left another file beside the ini. The iterator gives no fixed
    // order, so a comparison with more than one expected name would have to sort the result first.
    std::vector<std::string> productFolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(productFolder())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Built before SetUp and destroyed after TearDown, so the home is there for the whole test
    // body.
    dmtest::ScopedHome home;
    QvConfig savedConfig;
};

// Any file growing past 16 bytes fails to write while the object lives, as on a full disk.
class OptionsFileSizeLimit {
public:
    OptionsFileSizeLimit() {
        struct sigaction ignore {};
        // The signal has to be ignored before the limit drops. By default SIGXFSZ ends the
        // process, but when it is ignored the write that passes the limit returns an error, EFBIG,
        // that the export can report.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_oldHandler);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit tiny = m_saved;
        // Just the soft limit is lowered. The hard limit keeps its saved value, so the destructor
        // can raise the soft one again without special rights.
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // Undoes the constructor in reverse: the limit goes back up while the signal is still ignored,
    // so no write in between can end the process.
    ~OptionsFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        sigaction(SIGXFSZ, &m_oldHandler, nullptr);
    }
    // A copy would restore the limit and the handler when it is destroyed, while the first object
    // still relies on them.
    OptionsFileSizeLimit(const OptionsFileSizeLimit&) = delete;
    OptionsFileSizeLimit& operator=(const OptionsFileSizeLimit&) = delete;

private:
    struct sigaction m_oldHandler {};
    rlimit m_saved{};
};

using Check = std::function<void(const BRAWDebugOptions&)>;

// One row of the load table: ini is the whole file content, check receives the options loaded from
// it, and name identifies the row in a failure message.
struct LoadCase {
    const char* name;
    std::string ini;
    Check check;
};

// Builds the full slot list to compare with presetsNames: slots that are not named hold the
// placeholder. Slots count from zero, so {{0, "Alpha"}, {3, "Delta"}} gives Alpha, No Preset, No
// Preset, Delta and placeholders after that. A slot must be below kPresetCount, as the index is
// not checked.
std::vector<qvUtf8String> presets(std::initializer_list<std::pair<size_t, const char*>> named) {
    std::vector<qvUtf8String> slots(BRAWDebugOptions::kPresetCount, qvUtf8String("No Preset"));
    for (const auto& [slot, name] : named) {
        slots[slot] = name;
    }
    return slots;
}

// The unit may be longer than one byte: 64 times "\xC3\xA9" is 64 characters but 128 bytes, which
// the length case for preset names depends on.
std::string repeated(const std::string& unit, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// Gives "P1|P2|...|P22", two pieces more than the twenty preset slots. The separator is left out
// before P1, since an empty first piece would take slot 0 and shift the others.
std::string manyPieces() {
    std::string joined;
    for (int i = 1; i <= 22; ++i) {
        joined += (i > 1 ? "|P" : "P") + std::to_string(i);
    }
    return joined;
}

// The bytes expected from an export of untouched options. There is no brawDesktopFilepath line
// because an empty path is not written, and two empty lines separate the sections.
const std::string kDefaultExport = "[General]\n"
                                   "logging = DESACTIVATED\n"
                                   "gpuDecoding = false\n"
                                   "enableCorrectXml = false\n"
                                   "enableAutoUpdate = true\n"
                                   "bypassDiskSecurity = false\n"
                                   "\n\n"
                                   "[PremierePro]\n"
                                   "lowerPriority = false\n"
                                   "pproDisableTimecodeWarning = false\n"
                                   "pproDisableSourceSettingsPanel = false\n"
                                   "\n\n"
                                   "[AfterEffects]\n"
                                   "lowerPriority = false\n"
                                   "ImporterOnlyOneFrameWhenLayerSettings = true\n"
                                   "aeLayerSettingsGPUEnabled2 = false\n";

} // namespace

TEST_F(BRAWDebugOptionsTest, LoadRules) {
    const LoadCase cases[] = {
        {"empty file gives defaults", "",
         [](const BRAWDebugOptions& o) {
             // Level 5 is the index of DESACTIVATED, so logging is off unless the file names
             // another level.
             EXPECT_EQ(o.loggingLevel, 5);
             // The flag stays false because the file has no preset key at all. The cases below
             // show that the presence of such a key sets it, whatever its value.
             EXPECT_FALSE(o.needToUpdate);
             EXPECT_TRUE(o.pproImporterOnlyOneFrameWhenLayerSettings);
             EXPECT_EQ(o.presetsNames, presets({}));
         }},
        {"section and key names ignore case", "[general]\nLOGGING = INFO\n",
         [](const BRAWDebugOptions& o) { EXPECT_EQ(o.loggingLevel, 2); }},
        {"level names keep their case", "[General]\nlogging = info\n",
         [](const BRAWDebugOptions& o) { EXPECT_EQ(o.loggingLevel, 5); }},
        {"blanks around key and value", "[General]\n   logging   =   TRACE   \n",
         [](const BRAWDebugOptions& o) { EXPECT_EQ(o.loggingLevel, 0); }},
        {"None is absent", "[General]\nlogging = None\nbrawDesktopFilepath = None\n",
         [](const BRAWDebugOptions& o) {
             // None as a value counts as if the key were not there, so the level falls back to 5
             // and the path is empty instead of holding the text "None".
             EXPECT_EQ(o.loggingLevel, 5);
             EXPECT_EQ(o.brawDesktopFilepath, "");
         }},
        {"last of a repeated key wins", "[General]\nlogging = ERR\nlogging = WARN\n",
         [](const BRAWDebugOptions& o) { EXPECT_EQ(o.loggingLevel, 3); }},
        {"byte-order mark skipped", "\xEF\xBB\xBF[General]\nlogging = ERR\n",
         [](const BRAWDebugOptions& o) { EXPECT_EQ(o.loggingLevel, 4); }},
        {"comments", "[General]\n; logging = TRACE\n  # gpuDecoding = true\n",
         [](const BRAWDebugOptions& o) {
             // Both ; and an indented # turn the line into a comment. Had they been read, the
             // level would be 0 and gpuDecoding true.
             EXPECT_EQ(o.loggingLevel, 5);
             EXPECT_FALSE(o.gpuDecoding);
         }},
        {"enableAutoUpdate false disables", "[General]\nenableAutoUpdate = false\n",
         [](const BRAWDebugOptions& o) { EXPECT_TRUE(o.disableAutoUpdate); }},
        {"enableAutoUpdate true enables", "[General]\nenableAutoUpdate = true\n",
         [](const BRAWDebugOptions& o) { EXPECT_FALSE(o.disableAutoUpdate); }},
        {"only exact true and false count",
         "[General]\ngpuDecoding = True\nenableCorrectXml = 1\nbypassDiskSecurity = yes\nenableAutoUpdate =\n"
         "[AfterEffects]\nImporterOnlyOneFrameWhenLayerSettings = FALSE\n",
         [](const BRAWDebugOptions& o) {
             // A value other than the exact words true and false leaves the flag at its default.
             // That is why the last flag here stays true although the file says FALSE, and why the
             // empty enableAutoUpdate leaves updates enabled.
             EXPECT_FALSE(o.gpuDecoding);
             EXPECT_FALSE(o.enableCorrectXML);
             EXPECT_FALSE(o.bypassDiskSecurity);
             EXPECT_FALSE(o.disableAutoUpdate);
             EXPECT_TRUE(o.pproImporterOnlyOneFrameWhenLayerSettings);
         }},
        {"every flag in its own section",
         "[General]\ngpuDecoding = true\nenableCorrectXml = true\nbypassDiskSecurity = true\n"
         "[PremierePro]\nlowerPriority = true\npproDisableTimecodeWarning = true\n"
         "pproDisableSourceSettingsPanel = true\nImporterOnlyOneFrameWhenLayerSettings = false\n"
         "[AfterEffects]\naeLayerSettingsGPUEnabled2 = true\n",
         [](const BRAWDebugOptions& o) {
             EXPECT_TRUE(o.gpuDecoding);
             EXPECT_TRUE(o.enableCorrectXML);
             EXPECT_TRUE(o.bypassDiskSecurity);
             // The key lowerPriority exists in two sections and feeds two fields. Setting it under
             // [PremierePro] must leave the After Effects field false.
             EXPECT_TRUE(o.pproAmeLowerPriority);
             EXPECT_FALSE(o.aeLowerPriority);
             EXPECT_TRUE(o.pproDisableTimecodeWarning);
             EXPECT_TRUE(o.pproDisableSourceSettingsPanel);
             // The file sets this key to false, but under [PremierePro]. It counts under
             // [AfterEffects], in spite of the field's ppro prefix, so the default true remains.
             EXPECT_TRUE(o.pproImporterOnlyOneFrameWhenLayerSettings);
             EXPECT_TRUE(o.aeLayerSettingsGPUEnabled);
         }},
        {"lowerPriority of After Effects", "[AfterEffects]\nlowerPriority = true\n",
         [](const BRAWDebugOptions& o) {
             EXPECT_TRUE(o.aeLowerPriority);
             EXPECT_FALSE(o.pproAmeLowerPriority);
         }},
        {"path kept as written",
         "[General]\nbrawDesktopFilepath = /Volumes/M\xC3\xA9"
         "dia/a b.braw\n",
         [](const BRAWDebugOptions& o) {
             // The literal is split after \xA9 because the d that follows is a hex digit and would
             // be taken into the escape. The blank and the two-byte character must come through
             // unchanged.
             EXPECT_EQ(o.brawDesktopFilepath, "/Volumes/M\xC3\xA9"
                                              "dia/a b.braw");
         }},
        {"joined presets", "[General]\npresetsNames = #1 - Alpha|Beta||#4 - Delta\n",
         [](const BRAWDebugOptions& o) {
             EXPECT_TRUE(o.needToUpdate);
             // A piece's position decides its slot. Piece 0 loses "#1 - " and piece 3 loses "#4 -
             // " because the numbers match their slots plus one. The empty third piece still uses
             // up slot 2, which keeps the placeholder.
             EXPECT_EQ(o.presetsNames, presets({{0, "Alpha"}, {1, "Beta"}, {3, "Delta"}}));
         }},
        {"prefix of another slot or without a name stays",
         "[General]\npresetsNames = #2 - Alpha|#2 - |#3 - \n",
         [](const BRAWDebugOptions& o) {
             // Slot 0 keeps "#2 - Alpha" because the prefix belongs to slot 1. Slot 1 has its own
             // prefix but no name after it, so the text stays whole. The last piece loses its
             // final blank because the blanks around the whole value are cut off.
             EXPECT_EQ(o.presetsNames, presets({{0, "#2 - Alpha"}, {1, "#2 - "}, {2, "#3 -"}}));
         }},
        {"empty joined presets still ask for an update", "[General]\npresetsNames =\n",
         [](const BRAWDebugOptions& o) {
             // The key alone sets the flag, even when there is no name to take over.
             EXPECT_TRUE(o.needToUpdate);
             EXPECT_EQ(o.presetsNames, presets({}));
         }},
        {"joined presets hide the indexed ones", "[General]\npresetsNames = A\npresetsName1 = B\n",
         [](const BRAWDebugOptions& o) {
             // Once the joined key has a value, presetsName1 is not read, so slot 1 holds the
             // placeholder and not B.
             EXPECT_EQ(o.presetsNames, presets({{0, "A"}}));
         }},
        {"pieces past the twentieth are dropped", "[General]\npresetsNames = " + manyPieces() + "\n",
         [](const BRAWDebugOptions& o) {
             EXPECT_EQ(o.presetsNames[0], "P1");
             // Slot 19 is the last one, so P21 and P22 have nowhere to go.
             EXPECT_EQ(o.presetsNames[19], "P20");
         }},
        {"indexed presets when joined is None",
         "[General]\npresetsNames = None\npresetsName0 = #1 - Solo\npresetsName3 = Untitled Preset 2\n"
         "presetsName19 = Last|One\npresetsName5 = No Preset here\n",
         [](const BRAWDebugOptions& o) {
             EXPECT_TRUE(o.needToUpdate);
             // With None as the joined value the indexed keys are used, and they count from zero.
             // "#1 - " is cut from slot 0, the | is removed from "Last|One", and names beginning
             // like the placeholders, "Untitled Preset 2" and "No Preset here", leave their slots
             // at No Preset.
             EXPECT_EQ(o.presetsNames, presets({{0, "Solo"}, {19, "LastOne"}}));
         }},
        {"only placeholder names still ask for an update", "[GENERAL]\nPRESETSNAME3 = Untitled Preset 2\n",
         [](const BRAWDebugOptions& o) {
             EXPECT_TRUE(o.needToUpdate);
             EXPECT_EQ(o.presetsNames, presets({}));
         }},
        {"long names cut to 64 characters",
         "[General]\npresetsName0 = " + std::string(70, 'a') + "\npresetsName1 = " +
             repeated("\xC3\xA9", 70) + "\npresetsName2 = " + repeated("\xC3\xA9", 40) + "\n",
         [](const BRAWDebugOptions& o) {
             // The limit counts characters, not bytes. Seventy two-byte characters are cut to 64,
             // which is 128 bytes, while forty of them stay whole although they take 80 bytes.
             EXPECT_EQ(o.presetsNames[0], std::string(64, 'a'));
             EXPECT_EQ(o.presetsNames[1], repeated("\xC3\xA9", 64));
             EXPECT_EQ(o.presetsNames[2], repeated("\xC3\xA9", 40));
         }},
    };
    for (const LoadCase& c : cases) {
        // Adds the row's name to each failure inside check, which otherwise would show just the
        // line of the lambda.
        SCOPED_TRACE(c.name);
        c.check(loaded(c.ini));
    }
}

TEST_F(BRAWDebugOptionsTest, EveryLevelNameSelectsItsIndex) {
    // The position in this array is the number the field holds, from TRACE as 0 to DESACTIVATED as
    // 5. The file stores the name and the field stores the index, so the order must not change.
    const char* names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERR", "DESACTIVATED"};
    for (int level = 0; level < 6; ++level) {
        EXPECT_EQ(loaded(std::string("[General]\nlogging = ") + names[level] + "\n").loggingLevel, level);
    }
}

TEST_F(BRAWDebugOptionsTest, LoadStartsFromDefaultsAndCreatesAMissingFile) {
    BRAWDebugOptions options;
    // The fields are given other values first, to show that load discards what the object held
    // instead of merging the file into it.
    options.loggingLevel = 0;
    options.gpuDecoding = true;
    options.presetsNames[4] = "Kept?";
    options.load();
    EXPECT_EQ(options.loggingLevel, 5);
    EXPECT_FALSE(options.gpuDecoding);
    EXPECT_EQ(options.presetsNames, presets({}));
    EXPECT_TRUE(fs::is_regular_file(iniPath()));
    // Load creates the file but writes no defaults into it. An empty file gives the same defaults
    // on the next load.
    EXPECT_EQ(fs::file_size(iniPath()), 0u);
}

TEST_F(BRAWDebugOptionsTest, UnreadableFileGivesDefaults) {
    // A folder at the ini path cannot be read as a file by any user, whereas permission bits would
    // not stop a test running as root.
    fs::create_directories(iniPath() + "/inside");
    BRAWDebugOptions options;
    options.loggingLevel = 1;
    options.load();
    // The level goes to the default here instead of staying 1, unlike the case below in which the
    // path itself cannot be prepared.
    EXPECT_EQ(options.loggingLevel, 5);
}

TEST_F(BRAWDebugOptionsTest, PathFailureKeepsTheOptionsAndTellsStandardError) {
    const std::string notAFolder = home.path() + "/plain-file";
    // The stream is a temporary, so the file is closed and on disk before HOME is pointed at it.
    // No folder can be created below a plain file, which makes preparing the path fail.
    std::ofstream(notAFolder) << "x";
    setenv("HOME", notAFolder.c_str(), 1);
    BRAWDebugOptions options;
    options.loggingLevel = 1;
    testing::internal::CaptureStderr();
    options.load();
    const std::string err = testing::internal::GetCapturedStderr();
    // Load gives up before it resets the fields, so the earlier level survives.
    EXPECT_EQ(options.loggingLevel, 1);
    // Searching backwards from position 0 can match just at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(err.rfind("ERROR - ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_TRUE(options.exportToFile().isError);
}

TEST_F(BRAWDebugOptionsTest, ExportWritesExactlyTheKnownKeys) {
    // The export replaces the file instead of editing it, so the byte-order mark, the comment, the
    // unknown key, the preset names and the custom section must all be gone afterwards.
    writeIni("\xEF\xBB\xBF; old comment\n[General]\npresetsNames = A|B\nother = 1\n[Custom]\nx = y\n");
    BRAWDebugOptions defaults;
    ASSERT_FALSE(defaults.exportToFile().isError);
    EXPECT_EQ(readIni(), kDefaultExport);

    BRAWDebugOptions changed;
    changed.loggingLevel = 2;
    changed.gpuDecoding = true;
    // The file holds the opposite sense: disableAutoUpdate true is written as enableAutoUpdate =
    // false.
    changed.disableAutoUpdate = true;
    changed.bypassDiskSecurity = true;
    changed.brawDesktopFilepath = "/Users/x/My Clips/a.braw";
    changed.pproDisableTimecodeWarning = true;
    changed.pproImporterOnlyOneFrameWhenLayerSettings = false;
    changed.aeLowerPriority = true;
    // Preset names are read from the file but not exported, so this one must not show up in the
    // text below.
    changed.presetsNames[0] = "Not written";
    ASSERT_FALSE(changed.exportToFile().isError);
    EXPECT_EQ(readIni(), "[General]\n"
                         "logging = INFO\n"
                         "gpuDecoding = true\n"
                         "enableCorrectXml = false\n"
                         "enableAutoUpdate = false\n"
                         "bypassDiskSecurity = true\n"
                         "brawDesktopFilepath = /Users/x/My Clips/a.braw\n"
                         "\n\n"
                         "[PremierePro]\n"
                         "lowerPriority = false\n"
                         "pproDisableTimecodeWarning = true\n"
                         "pproDisableSourceSettingsPanel = false\n"
                         "\n\n"
                         "[AfterEffects]\n"
                         "lowerPriority = true\n"
                         "ImporterOnlyOneFrameWhenLayerSettings = false\n"
                         "aeLayerSettingsGPUEnabled2 = false\n");
    EXPECT_EQ(productFolderEntries(), std::vector<std::string>{"Dunmarrow_options.ini"});
}

TEST_F(BRAWDebugOptionsTest, ExportThenLoadGivesTheSameOptions) {
    BRAWDebugOptions written;
    written.loggingLevel = 3;
    written.enableCorrectXML = true;
    written.disableAutoUpdate = true;
    written.pproAmeLowerPriority = true;
    written.pproDisableSourceSettingsPanel = true;
    written.aeLayerSettingsGPUEnabled = true;
    written.bypassDiskSecurity = true;
    written.brawDesktopFilepath = "/a/\xC3\xA9";
    ASSERT_FALSE(written.exportToFile().isError);
    BRAWDebugOptions read;
    read.load();
    // toString leaves out bypassDiskSecurity, so that flag needs its own check on the next line.
    EXPECT_EQ(read.toString(), written.toString());
    EXPECT_TRUE(read.bypassDiskSecurity);
}

TEST_F(BRAWDebugOptionsTest, LevelOutsideTheTableIsWrittenAsOff) {
    BRAWDebugOptions options;
    // The table has indexes 0 to 5. For 9 the export writes DESACTIVATED, which makes the file
    // equal to the default one.
    options.loggingLevel = 9;
    ASSERT_FALSE(options.exportToFile().isError);
    EXPECT_EQ(readIni(), kDefaultExport);
}

TEST_F(BRAWDebugOptionsTest, FailedExportLeavesThePreviousFile) {
    const std::string previous = "[General]\nlogging = TRACE\n";
    // The earlier content is 26 bytes, itself past the 16-byte limit, so it has to be written
    // before the limit is in force.
    writeIni(previous);
    QvResult result;
    {
        // The limit holds for the whole process, so the block ends it before the checks, whose
        // output may itself go to a file.
        const OptionsFileSizeLimit limit;
        result = BRAWDebugOptions().exportToFile();
    }

    EXPECT_TRUE(result.isError);
    EXPECT_EQ(readIni(), previous);
    // A partly written file left behind would appear here as a second entry.
    EXPECT_EQ(productFolderEntries(), std::vector<std::string>{"Dunmarrow_options.ini"});
}

TEST_F(BRAWDebugOptionsTest, ExportOverAFolderFailsAndLeavesIt) {
    // The subfolder gives the folder some content, so the last check can tell that the export did
    // not remove or replace it.
    fs::create_directories(iniPath() + "/inside");
    EXPECT_TRUE(BRAWDebugOptions().exportToFile().isError);
    EXPECT_TRUE(fs::is_directory(iniPath() + "/inside"));
}

TEST_F(BRAWDebugOptionsTest, SingletonLoadsAndExportsTheOneInstance) {
    BRAWDebugOptions* one = BRAWDebugOptions::getDebugOptions();
    ASSERT_EQ(one, BRAWDebugOptions::getDebugOptions());
    writeIni("[General]\nlogging = WARN\n");
    BRAWDebugOptions::loadDebugOptions();
    // The pointer was taken before the load, so this shows that loading changes the existing
    // instance in place. Code that keeps the pointer stays valid.
    EXPECT_EQ(one->loggingLevel, 3);
    one->bypassDiskSecurity = true;
    ASSERT_FALSE(BRAWDebugOptions::exportDebugOptions().isError);
    EXPECT_NE(readIni().find("bypassDiskSecurity = true\n"), std::string::npos);
    one->reset();
}

// Another process saved an option after this one loaded the file: the update keeps it.
TEST_F(BRAWDebugOptionsTest, UpdateChangesTheFileAsItIsNow) {
    writeIni("[General]\nlogging = WARN\n");
    BRAWDebugOptions::loadDebugOptions();
    // Plays the part of the other process: the file now has a flag that the instance in memory
    // lacks. Writing the memory state back would lose it, so the update has to read the file again
    // before applying the change.
    writeIni("[General]\nlogging = WARN\nbypassDiskSecurity = true\n");

    const QvResult result = BRAWDebugOptions::updateDebugOptions(
        [](BRAWDebugOptions& options) { options.disableAutoUpdate = true; });

    ASSERT_FALSE(result.isError) << result.messageText();
    BRAWDebugOptions read;
    read.load();
    EXPECT_EQ(read.loggingLevel, 3);
    EXPECT_TRUE(read.bypassDiskSecurity);
    EXPECT_TRUE(read.disableAutoUpdate);
    // After the update the shared instance holds the merged state too, not just the one change
    // that was asked for.
    EXPECT_EQ(BRAWDebugOptions::getDebugOptions()->toString(), read.toString())
        << "the process has what it wrote";
    EXPECT_EQ(productFolderEntries(), std::vector<std::string>{"Dunmarrow_options.ini"}) << "no lock file";
    BRAWDebugOptions::getDebugOptions()->reset();
}

TEST_F(BRAWDebugOptionsTest, UpdateThatCannotWriteSaysWhereAndWhyAndChangesNothing) {
    const std::string previous = "[General]\nlogging = TRACE\n";
    const std::string plainFile = home.path() + "/plain-file";
    // The change function does nothing, yet an update still has to write, so each arranged
    // obstacle is reached.
    auto update = [] { return BRAWDebugOptions::updateDebugOptions([](BRAWDebugOptions&) {}); };
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::function<QvResult()> update;
        std::string message;
        std::function<bool()> kept;
    } cases[] = {
        {"a full disk", [this, &previous] { writeIni(previous); },
         [&update] {
             // Covers the update alone, since arrange has already written a file longer than the
             // limit.
             const OptionsFileSizeLimit limit;
             return update();
         },
         "Impossible to write the options file " + iniPath() + " : " + std::strerror(EFBIG),
         [this, &previous] {
             return readIni() == previous &&
                    productFolderEntries() == std::vector<std::string>{"Dunmarrow_options.ini"};
         }},
        {"a home that is a file",
         [&plainFile] {
             // With HOME naming a plain file, creating Library below it fails with error 20,
             // ENOTDIR. No full path exists at that point, so the expected message gives the bare
             // file name.
             dmtest::writeFile(plainFile, "x");
             setenv("HOME", plainFile.c_str(), 1);
         },
         update,
         "Impossible to write the options file Dunmarrow_options.ini : Impossible to create Directory at : " +
             plainFile + "/Library (error 20)",
         [&plainFile] { return dmtest::readFile(plainFile) == "x"; }},
        {"a folder at the options path",
         [this] {
             // The first case left a regular file at this path, and it must go before a folder can
             // take its place. The cases therefore depend on their order.
             fs::remove(iniPath());
             fs::create_directories(iniPath() + "/inside");
         },
         update, "Impossible to write the options file " + iniPath() + " : " + std::strerror(EISDIR),
         [this] { return fs::is_directory(iniPath() + "/inside"); }},
    };
    BRAWDebugOptions* options = BRAWDebugOptions::getDebugOptions();
    for (const auto& c : cases) {
        // Level 1 is neither the TRACE (0) in the file nor the default 5, so finding it afterwards
        // proves that the failed update neither loaded nor reset the shared instance.
        options->loggingLevel = 1;
        c.arrange();
        const QvResult result = c.update();
        // Done after each case, so the changed HOME of the second one cannot reach the third.
        setenv("HOME", home.path().c_str(), 1);
        EXPECT_EQ(result.messageText(), c.message) << c.name;
        EXPECT_EQ(options->loggingLevel, 1) << c.name;
        EXPECT_TRUE(c.kept()) << c.name;
    }
    options->reset();
}

TEST_F(BRAWDebugOptionsTest, TextForms) {
    BRAWDebugOptions options;
    options.brawDesktopFilepath = "/p";
    options.presetsNames[1] = "Warm";
    EXPECT_EQ(options.toString(), "Halvane_options.ini Content : \n"
                                  "    - needToUpdate : 0\n"
                                  "    - loggingLevel : 5\n"
                                  "    - gpuDecoding : 0\n"
                                  "    - enableCorrectXML : 0\n"
                                  "    - brawDesktopFilepath : /p\n"
                                  "    - disableAutoUpdate : 0\n"
                                  "    - pproAmeLowerPriority : 0\n"
                                  "    - pproDisableTimecodeWarning : 0\n"
                                  "    - pproImporterOnlyOneFrameWhenLayerSettings : 1\n"
                                  "    - pproDisableSourceSettingsPanel : 0\n"
                                  "    - aeLowerPriority : 0\n"
                                  "    - aeLayerSettingsGPUEnabled : 0\n");
    const auto named = options.getPresetNamesWithPrefix();
    // The list has all twenty slots, with placeholders included. The number in the prefix is the
    // slot plus one, so slot 1 gives "#2 - Warm", the same form load removes.
    ASSERT_EQ(named.size(), 20u);
    EXPECT_EQ(named[0], "#1 - No Preset");
    EXPECT_EQ(named[1], "#2 - Warm");
    EXPECT_EQ(named[19], "#20 - No Preset");
    EXPECT_EQ(BRAWDebugOptions::boolToIniStr(true), "true");
    EXPECT_EQ(BRAWDebugOptions::boolToIniStr(false), "false");
}
