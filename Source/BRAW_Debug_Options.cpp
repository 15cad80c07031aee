/*
 * Keeps the user's options in one static object and converts them from and to INI text. Reading
 * goes through readFrom, which loads the file, resets the object and hands a lookup function to
 * readValues and its helpers. Writing goes through writeTo, which stores the text built by
 * toIniText. updateDebugOptions joins both ways on a fresh object under a folder lock and copies
 * that object into the static one only after the write has succeeded. Section and key names appear
 * in both readValues and toIniText and have to stay the same in the two.
 */
#include "BRAW_Debug_Options.h"

#include "FileSystem/qvFileLock.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvUtf8Path.h"
#include "qvConfig/QvConfig.h"

// Values stay UTF-8 bytes as they are: only ASCII section and key names need comparing. The packaged
// header keeps its template bodies behind SI_IMPLEMENTATION; this is their only user.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>

namespace {

// Also the default passed to the INI lookup, so a key whose stored text is "None" reads as absent.
constexpr const char* kAbsent = "None";
constexpr const char* kNoPreset = "No Preset";
constexpr const char* kUntitledPreset = "Untitled Preset";
constexpr size_t kMaxPresetName = 64;

bool isAbsent(const char* value) {
    return std::strcmp(value, kAbsent) == 0;
}

QvResult notWritten(const qvUtf8String& file, const std::string& reason) {
    return QvResult::error("Impossible to write the options file " + file.Str() + " : " + reason);
}

} // namespace

BRAWDebugOptions BRAWDebugOptions::debugOptions;

// Hands out the shared object itself, not a copy. Loading and updating assign to it in place, so a
// pointer kept by a caller stays valid and sees the new values.
BRAWDebugOptions* BRAWDebugOptions::getDebugOptions() {
    return &debugOptions;
}

void BRAWDebugOptions::loadDebugOptions() {
    debugOptions.load();
}

QvResult BRAWDebugOptions::exportDebugOptions() {
    return debugOptions.exportToFile();
}

QvResult BRAWDebugOptions::updateDebugOptions(const Change& change) {
    qvUtf8String folder;
    const QvResult product = qvFileSystem::getOrCreateProductAppDataFolder(folder);
    if (product.isError) {
        // The full path is not known yet, so the message can carry only the file name.
        return notWritten(g_config.optionsIniFileName, product.messageText());
    }
    const qvUtf8String path = qvUtf8Path::Join(folder, g_config.optionsIniFileName, qvUtf8Path::Native);
    // Has to be taken before the file is read: a save by another process between the read and the
    // write would otherwise be lost.
    qvFileLock lock(folder);
    const QvResult locked = lock.lock();
    if (locked.isError) {
        return notWritten(path, locked.messageText());
    }
    BRAWDebugOptions current;
    // A missing file counts as read, so a first save starts from the defaults. A file that exists
    // but cannot be read stops here, before defaults could be written over it.
    if (!current.readFrom(path)) {
        return notWritten(path,
                          qvFileSystem::isFolderPath(path) ? std::strerror(EISDIR) : "it cannot be read");
    }
    // Works on the values just read, not on the process's options. If it throws, neither the file
    // nor debugOptions has been touched.
    change(current);
    const QvResult written = current.writeTo(path);
    if (!written.isError) {
        debugOptions = current;
    }
    return written;
}

void BRAWDebugOptions::load() {
    qvUtf8String path;
    const QvResult found = qvFileSystem::getIniFilepath(path);
    if (found.isError) {
        QV_LOG(QV_LOG_ERR, "ERROR - " << found.messageText());
        std::cerr << "ERROR - " << found.messageText() << '\n';
        // Without a path nothing is reset, so the object keeps the values it has.
        return;
    }
    // A file that cannot be read leaves every option at its default.
    readFrom(path);
}

bool BRAWDebugOptions::readFrom(const qvUtf8String& path) {
    bool read = false;
    const std::string content = qvFileSystem::loadFile(path, &read);
    // The arguments select UTF-8 and switch off multiple keys and multi-line values, so of a
    // repeated key the last value counts.
    CSimpleIniA ini(true, false, false);
    const bool parsed = read && ini.LoadData(content) >= 0;
    // Comes before the values are applied, so that a key missing from the file gives the default
    // and not what the object held before.
    reset();
    if (parsed) {
        // The lookup returns pointers into ini or to kAbsent, so readValues must not keep them
        // beyond this call.
        readValues(
            [&ini](const char* section, const char* key) { return ini.GetValue(section, key, kAbsent); });
    }
    return read || !qvFileSystem::doesFilepathExist(path);
}

void BRAWDebugOptions::readValues(const IniLookup& value) {
    readLevel(value("General", "logging"));
    readFlag(value("General", "gpuDecoding"), gpuDecoding);
    readFlag(value("General", "enableCorrectXml"), enableCorrectXML);
    // The file stores "enable" while the field means "disable": the text "false" sets the field to
    // true. toIniText negates it again when writing.
    readFlag(value("General", "enableAutoUpdate"), disableAutoUpdate, true);
    readFlag(value("General", "bypassDiskSecurity"), bypassDiskSecurity);
    const char* path = value("General", "brawDesktopFilepath");
    // Without this test the text "None" would become the path.
    if (!isAbsent(path)) {
        brawDesktopFilepath = path;
    }
    readFlag(value("PremierePro", "lowerPriority"), pproAmeLowerPriority);
    readFlag(value("PremierePro", "pproDisableTimecodeWarning"), pproDisableTimecodeWarning);
    readFlag(value("PremierePro", "pproDisableSourceSettingsPanel"), pproDisableSourceSettingsPanel);
    readFlag(value("AfterEffects", "lowerPriority"), aeLowerPriority);
    // This flag defaults to true, unlike the others, so it takes an explicit "false" to turn it
    // off.
    readFlag(value("AfterEffects", "ImporterOnlyOneFrameWhenLayerSettings"),
             pproImporterOnlyOneFrameWhenLayerSettings);
    readFlag(value("AfterEffects", "aeLayerSettingsGPUEnabled2"), aeLayerSettingsGPUEnabled);
    readPresets(value);
}

void BRAWDebugOptions::readLevel(const char* value) {
    // The position in the table is the numeric level. A text that matches no name leaves the level
    // as reset set it.
    for (size_t i = 0; i < QvLogging::loggingLevelStr.size(); ++i) {
        if (QvLogging::loggingLevelStr[i] == value) {
            loggingLevel = static_cast<QV_LOG_LVL>(i);
            return;
        }
    }
}

// Only the exact words count; anything else leaves the default.
void BRAWDebugOptions::readFlag(const char* value, bool& field, bool inverted) {
    if (std::strcmp(value, "true") == 0) {
        field = !inverted;
    } else if (std::strcmp(value, "false") == 0) {
        field = inverted;
    }
}

// The joined form takes precedence over the older one-key-per-slot form.
void BRAWDebugOptions::readPresets(const IniLookup& value) {
    const char* joined = value("General", "presetsNames");
    if (!isAbsent(joined)) {
        needToUpdate = true;
        // Example: "Cool|Warm" fills slots 0 and 1, and the remaining slots keep "No Preset".
        // Pieces beyond kPresetCount are ignored.
        const std::vector<qvUtf8String> pieces = qvUtf8String(joined).Split("|");
        for (size_t slot = 0; slot < pieces.size() && slot < kPresetCount; ++slot) {
            setPresetSlot(slot, pieces[slot]);
        }
        return;
    }
    for (size_t slot = 0; slot < kPresetCount; ++slot) {
        // The keys count from 0, presetsName0 to presetsName19, while the prefix shown to the user
        // counts from 1.
        const char* name = value("General", ("presetsName" + std::to_string(slot)).c_str());
        if (!isAbsent(name)) {
            needToUpdate = true;
            setPresetSlot(slot, name);
        }
    }
}

void BRAWDebugOptions::setPresetSlot(size_t slot, qvUtf8String name) {
    std::string prefix = "#";
    prefix += std::to_string(slot + 1);
    prefix += " - ";
    // Strips the prefix that getPresetNamesWithPrefix adds: in slot 0, "#1 - Warm" becomes "Warm".
    // The number must be that of the slot, so "#2 - Warm" stays whole there.
    if (name.Size() > prefix.size() && name.StartsWith(prefix)) {
        name = qvUtf8String(name.Str().substr(prefix.size()));
    }
    // The bar separates the names in the joined form, so it has no place inside one.
    name.Remove(qvUtf8Char('|'));
    if (name.Size() > kMaxPresetName) {
        name = name.Substr(0, kMaxPresetName);
    }
    // Compared after the prefix is gone, so "#1 - No Preset" is recognised too. Since only the
    // beginning counts, "Untitled Preset 3" is a placeholder as well; the slot then keeps its
    // value.
    if (name.Size() == 0 || name.StartsWith(kNoPreset) || name.StartsWith(kUntitledPreset)) {
        return;
    }
    presetsNames[slot] = name;
}

// Writes this object's values as they stand, without the fresh read and the folder lock of
// updateDebugOptions.
QvResult BRAWDebugOptions::exportToFile() const {
    qvUtf8String path;
    const QvResult found = qvFileSystem::getIniFilepath(path);
    if (found.isError) {
        return found;
    }
    return writeTo(path);
}

QvResult BRAWDebugOptions::writeTo(const qvUtf8String& path) const {
    std::string text;
    // The whole text is built before the file is touched, so a failure here changes nothing on
    // disk.
    if (!toIniText(text)) {
        return notWritten(path, "the options could not be put into INI form");
    }
    int error = 0;
    if (qvFileSystem::storeFile(path, text, &error).isError) {
        return notWritten(path, std::strerror(error));
    }
    return QvResult::success();
}

bool BRAWDebugOptions::toIniText(std::string& out) const {
    CSimpleIniA ini(true, false, false);
    bool built = true;
    auto set = [&ini, &built](const char* section, const char* key, const qvUtf8String& value) {
        // SimpleIni reports failure with negative codes and success with zero or positive ones.
        // After a first failure no further value is set and the function returns false.
        built = built && ini.SetValue(section, key, value.c_str()) >= 0;
    };
    set("General", "logging", levelName(loggingLevel));
    set("General", "gpuDecoding", boolToIniStr(gpuDecoding));
    set("General", "enableCorrectXml", boolToIniStr(enableCorrectXML));
    set("General", "enableAutoUpdate", boolToIniStr(!disableAutoUpdate));
    set("General", "bypassDiskSecurity", boolToIniStr(bypassDiskSecurity));
    // An empty path is left out, and the absent key reads back as the empty default.
    if (brawDesktopFilepath.Size() != 0) {
        set("General", "brawDesktopFilepath", brawDesktopFilepath);
    }
    set("PremierePro", "lowerPriority", boolToIniStr(pproAmeLowerPriority));
    set("PremierePro", "pproDisableTimecodeWarning", boolToIniStr(pproDisableTimecodeWarning));
    set("PremierePro", "pproDisableSourceSettingsPanel", boolToIniStr(pproDisableSourceSettingsPanel));
    set("AfterEffects", "lowerPriority", boolToIniStr(aeLowerPriority));
    set("AfterEffects", "ImporterOnlyOneFrameWhenLayerSettings",
        boolToIniStr(pproImporterOnlyOneFrameWhenLayerSettings));
    set("AfterEffects", "aeLayerSettingsGPUEnabled2", boolToIniStr(aeLayerSettingsGPUEnabled));
    // The false argument leaves out the UTF-8 byte order mark.
    return built && ini.Save(out, false) >= 0;
}

// A level outside the table is written as logging off rather than read past the names.
qvUtf8String BRAWDebugOptions::levelName(QV_LOG_LVL level) {
    const auto& names = QvLogging::loggingLevelStr;
    // The sign is tested before the cast, which would turn a negative level into a huge index.
    const bool known = level >= 0 && static_cast<size_t>(level) < names.size();
    return known ? names[static_cast<size_t>(level)] : names[static_cast<size_t>(QV_LOG_DESACTIVATED)];
}

// Assigning a new object keeps the defaults in one place, the member initialisers of the class.
void BRAWDebugOptions::reset() {
    *this = BRAWDebugOptions();
}

qvUtf8String BRAWDebugOptions::toString() const {
    std::ostringstream text;
    // Keeps the global locale of the host program from changing how numbers are printed; flags
    // appear as 0 or 1.
    text.imbue(std::locale::classic());
    text << "Halvane_options.ini Content : " << '\n'
         << "    - needToUpdate : " << needToUpdate << '\n'
         << "    - loggingLevel : " << loggingLevel << '\n'
         << "    - gpuDecoding : " << gpuDecoding << '\n'
         << "    - enableCorrectXML : " << enableCorrectXML << '\n'
         << "    - brawDesktopFilepath : " << brawDesktopFilepath << '\n'
         << "    - disableAutoUpdate : " << disableAutoUpdate << '\n'
         << "    - pproAmeLowerPriority : " << pproAmeLowerPriority << '\n'
         << "    - pproDisableTimecodeWarning : " << pproDisableTimecodeWarning << '\n'
         << "    - pproImporterOnlyOneFrameWhenLayerSettings : " << pproImporterOnlyOneFrameWhenLayerSettings
         << '\n'
         << "    - pproDisableSourceSettingsPanel : " << pproDisableSourceSettingsPanel << '\n'
         << "    - aeLowerPriority : " << aeLowerPriority << '\n'
         << "    - aeLayerSettingsGPUEnabled : " << aeLayerSettingsGPUEnabled << '\n';
    return text.str();
}

std::vector<qvUtf8String> BRAWDebugOptions::getPresetNamesWithPrefix() const {
    std::vector<qvUtf8String> named;
    for (size_t slot = 0; slot < presetsNames.size(); ++slot) {
        // Unused slots are listed too, for example "#2 - No Preset", so the position in the list
        // equals the slot index.
        named.push_back("#" + std::to_string(slot + 1) + " - " + presetsNames[slot]);
    }
    return named;
}

// These are the exact words that readFlag accepts.
qvUtf8String BRAWDebugOptions::boolToIniStr(bool value) {
    return value ? "true" : "false";
}
