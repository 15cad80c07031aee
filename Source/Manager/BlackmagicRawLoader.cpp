/*
 * Probes, loads and queries the SDK library in that order, returning null at the first failed
 * step.
 */
#include "Manager/BlackmagicRawLoader.h"

#include "Platform/qvModuleProbe.h"

#include <dlfcn.h>

#include <string>

IBlackmagicRawFactory* CreateBlackmagicRawFactoryInstanceFromPath(const qvBSTR& folder) {
    if (folder.IsNull())
        return nullptr;
    const std::string path = folder.ToString() + kBlackmagicRawLibraryInFolder;
    // Must precede dlopen, which runs the library's initialisers in this process.
    if (!qvModuleProbe::loadsSafely(path))
        return nullptr;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    const auto create = reinterpret_cast<BrawCreateFactoryFunction>(dlsym(library, kBrawCreateFactorySymbol));
    if (create == nullptr) {
        // Unloading is possible here because no factory has been handed out yet.
        dlclose(library);
        return nullptr;
    }
    return create();
}
