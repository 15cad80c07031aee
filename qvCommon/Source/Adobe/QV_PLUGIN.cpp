/*
 * Finds the folder that contains a plug-in's bundle. The plug-in value selects a bundle extension
 * and identifier, the identifier leads to the path of the executable, and that path is cut back to
 * the folder around the bundle.
 */
#include "Adobe/QV_PLUGIN.h"

#include "Platform/qvLoadedBundle.h"
#include "String/qvUtf8String.h"

QvPluginBundle getPluginBundle(QV_PLUGIN plugin) {
    switch (plugin) {
    case QV_PLUGIN_PARVENEL_AE:
        return {".plugin", "com.tessivane.parvenel.ae"};
    case QV_PLUGIN_PARVENEL_PPME:
        return {".bundle", "com.tessivane.parvenel.ppme"};
    case QV_PLUGIN_HALVANE_DESKTOP:
        return {".app", "com.tessivane.halvane.desktop"};
    case QV_PLUGIN_HALVANE_IMPORTER:
        return {".bundle", "com.tessivane.halvane.importer"};
    case QV_PLUGIN_HALVANE_LAYER_SETTINGS:
        return {".plugin", "com.tessivane.halvane.layersettings"};
    case QV_PLUGIN_PARVENEL_DESKTOP:
        return {".plugin", "com.tessivane.parvenel.desktop"};
    case QV_PLUGIN_PARVENEL_AE_LAYER:
        return {".plugin", "com.tessivane.parvenel.aelayer"};
    // Every value without a case of its own gets the source settings bundle, so a new plug-in
    // needs a case here.
    default:
        return {".plugin", "com.tessivane.halvane.sourcesettings"};
    }
}

std::wstring GetDylibParentFolderPath(QV_PLUGIN plugin) {
    const QvPluginBundle bundle = getPluginBundle(plugin);
    const std::string executable = qvLoadedBundle::executablePath(bundle.identifier);
    // Without an executable path the answer is empty, which callers must tell apart from a folder.
    if (executable.empty()) {
        return std::wstring();
    }
    return bundleParentFolderFromExecutable(qvUtf8String(executable).ToWstring(),
                                            qvUtf8String(bundle.extension).ToWstring());
}

std::wstring bundleParentFolderFromExecutable(const std::wstring& executablePath,
                                              const std::wstring& extension) {
    // Searches from the end, so the innermost match counts. With ".bundle",
    // "/Plug-ins/Foo.bundle/Contents/MacOS/Foo" is cut to "/Plug-ins/Foo" and then to
    // "/Plug-ins/", with the slash kept.
    const size_t extensionAt = executablePath.rfind(extension);
    if (extensionAt == std::wstring::npos) {
        return executablePath;
    }
    const std::wstring beforeBundle = executablePath.substr(0, extensionAt);
    const size_t lastSlash = beforeBundle.rfind(L'/');
    if (lastSlash == std::wstring::npos) {
        return beforeBundle;
    }
    return beforeBundle.substr(0, lastSlash + 1);
}
