/*
 * Takes one stat snapshot per object and compares two snapshots field by field.
 */
#include "fftrim/FileState.h"

FileState::FileState(const char* path) {
    m_exists = path != nullptr && ::stat(path, &m_stat) == 0;
}

bool FileState::operator==(const FileState& other) const {
    // Two absent files are equal, an absent and a present one differ; m_stat means nothing without
    // a successful stat.
    if (!m_exists || !other.m_exists) {
        return m_exists == other.m_exists;
    }
    const struct stat& a = m_stat;
    const struct stat& b = other.m_stat;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
