#pragma once

#include <cstdint>
#include <string>

// Selects one of the maker's bundles by its identifier. Every value outside the named ones
// selects the source-settings plug-in.
enum QV_PLUGIN : int32_t {
    QV_PLUGIN_UNKNOWN = 0,
    QV_PLUGIN_PARVENEL_AE = 1,
    QV_PLUGIN_PARVENEL_PPME = 2,
    QV_PLUGIN_HALVANE_DESKTOP = 3,
    QV_PLUGIN_HALVANE_IMPORTER = 4,
    QV_PLUGIN_HALVANE_SOURCE_SETTINGS = 5,
    QV_PLUGIN_HALVANE_LAYER_SETTINGS = 6,
    QV_PLUGIN_PARVENEL_DESKTOP = 7,
    QV_PLUGIN_PARVENEL_AE_LAYER = 11,
};

// The bundle a QV_PLUGIN value stands for.
struct QvPluginBundle {
    const char* extension;
    const char* identifier;
};

QvPluginBundle getPluginBundle(QV_PLUGIN plugin);

// The folder, ending with '/', that holds the bundle of the given kind when it is loaded in the
// process; empty when it is not.
std::wstring GetDylibParentFolderPath(QV_PLUGIN plugin);

// From a bundle's executable path: the text before the last occurrence of the bundle extension
// (case-sensitive), up to and including its last '/'. The path unchanged when the extension is absent.
std::wstring bundleParentFolderFromExecutable(const std::wstring& executablePath,
                                              const std::wstring& extension);
