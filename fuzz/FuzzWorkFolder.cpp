/*
 * Gives all callers one shared folder, built on the first call of get(), and stores input bytes
 * there as files.
 */
#include "FuzzWorkFolder.h"

#include "support/FileContent.h"

#include <fcntl.h>
#include <unistd.h>

const FuzzWorkFolder& FuzzWorkFolder::get() {
    static const FuzzWorkFolder folder;
    return folder;
}

FuzzWorkFolder::FuzzWorkFolder() {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::close(nowhere);
    }
}

std::string FuzzWorkFolder::write(const std::string& name, const uint8_t* data, size_t size) const {
    const std::string file = path(name);
    // Passing the size keeps zero bytes inside the input, which a plain C string would cut off.
    dmtest::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));
    return file;
}
