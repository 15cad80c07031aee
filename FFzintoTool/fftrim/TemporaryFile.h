#pragma once

#include <string>

// A file written in a folder of this run's own beside its target and renamed over the target only when
// complete, so that a failure leaves no cut file and an existing target survives it. The folder is made new
// under a name nobody can guess (".fftrim-", the process id, "-" and a random part), only its user may
// enter it, and it stays locked (flock) while it exists: whatever writes the file (FFmpeg follows links)
// writes where nobody else can have put a name, and a run on another machine sharing the folder, to which
// the process id means nothing, does not take it for a leftover of a killed run.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : m_target(target) {}
    ~TemporaryFile() { discard(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes the folder and the empty file in it; false, errno set, when the target's folder takes no new
    // folder.
    bool create();
    // Syncs the file, renames it over the target, removes the folder and syncs the target's folder; false on
    // failure (the file removed, or the target in place when only the folder's sync failed). Nothing is
    // renamed unless the folder and the file are still the ones made.
    bool commit();
    // Removes the folder with the file, if any; the target is not touched.
    void discard();

    // The file to write.
    const std::string& path() const { return m_path; }

private:
    // Whether the folder's path still names the folder made, and its file the file made.
    bool isInPlace() const;

    std::string m_target;
    std::string m_folder;
    std::string m_path;
    int m_folderFd = -1;
    int m_fileFd = -1;
};
