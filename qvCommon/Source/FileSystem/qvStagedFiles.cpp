#include "FileSystem/qvStagedFiles.h"

#include "FileSystem/qvAtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

qvStagedFiles::~qvStagedFiles() {
    discard();
}

qvUtf8String qvStagedFiles::stage(const qvUtf8String& target) {
    m_files.emplace_back(target.Str(), qvAtomicFileWriter::temporarySibling(target.Str()));
    return qvUtf8String(m_files.back().second);
}

QvResult qvStagedFiles::publish() {
    for (size_t i = 0; i < m_files.size(); ++i) {
        const auto& [target, temporary] = m_files[i];
        if (std::rename(temporary.c_str(), target.c_str()) == 0)
            continue;
        const std::string failure = "Impossible to write " + target + " : " + std::strerror(errno);
        // Before the first rename the earlier set is still whole; unlink(2) never removes a folder.
        for (size_t j = 0; i > 0 && j < m_files.size(); ++j)
            ::unlink(m_files[j].first.c_str());
        discard();
        return QvResult::error(failure);
    }
    m_files.clear();
    return QvResult::success();
}

void qvStagedFiles::discard() {
    for (const auto& file : m_files)
        ::unlink(file.second.c_str());
    m_files.clear();
}
