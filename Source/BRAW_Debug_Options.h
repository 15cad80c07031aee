#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"
#include "Utils/qvLogging.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The user's options, kept in "Dunmarrow_options.ini" in the product folder and held in memory by
// one process-wide object, loaded at start and written back by the settings window.
class BRAWDebugOptions {
public:
    static constexpr size_t kPresetCount = 20;

    bool needToUpdate = false;
    QV_LOG_LVL loggingLevel = QV_LOG_DESACTIVATED;
    bool gpuDecoding = false;
    std::vector<qvUtf8String> presetsNames =
        std::vector<qvUtf8String>(kPresetCount, qvUtf8String("No Preset"));
    bool enableCorrectXML = false;
    qvUtf8String brawDesktopFilepath;
    bool disableAutoUpdate = false;
    bool bypassDiskSecurity = false;
    bool pproAmeLowerPriority = false;
    bool pproDisableTimecodeWarning = false;
    bool pproImporterOnlyOneFrameWhenLayerSettings = true;
    bool pproDisableSourceSettingsPanel = false;
    bool aeLowerPriority = false;
    bool aeLayerSettingsGPUEnabled = false;

    using Change = std::function<void(BRAWDebugOptions&)>;

    static BRAWDebugOptions* getDebugOptions();
    static void loadDebugOptions();
    static QvResult exportDebugOptions();
    // Reads the options file again, applies change and writes the file back, all under a lock on the
    // product folder, so that what another process saved meanwhile stays. On success the process's
    // options take the written values; on failure the file and the process's options stay as they were
    // and the message names the file and the reason.
    static QvResult updateDebugOptions(const Change& change);

    // Missing or unreadable file: every option takes its default.
    void load();
    // Replaces the file as a whole; on failure the previous file stays as it was.
    QvResult exportToFile() const;
    void reset();
    qvUtf8String toString() const;
    // "#<slot from 1> - <name>" for every slot, in order.
    std::vector<qvUtf8String> getPresetNamesWithPrefix() const;
    static qvUtf8String boolToIniStr(bool value);

private:
    // The value of a key of a section, or "None" when the key is absent.
    using IniLookup = std::function<const char*(const char* section, const char* key)>;

    static BRAWDebugOptions debugOptions;

    // A missing file gives the defaults; false when the file is there but cannot be read.
    bool readFrom(const qvUtf8String& path);
    QvResult writeTo(const qvUtf8String& path) const;
    void readValues(const IniLookup& value);
    void readLevel(const char* value);
    static void readFlag(const char* value, bool& field, bool inverted = false);
    void readPresets(const IniLookup& value);
    void setPresetSlot(size_t slot, qvUtf8String name);
    bool toIniText(std::string& out) const;
    static qvUtf8String levelName(QV_LOG_LVL level);
};
