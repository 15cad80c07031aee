/*
 * Shares a file's size and the state of its writing between one writer and its readers, under one
 * mutex and one condition variable. The writer opens the file, publishes growing sizes and ends it
 * once; readers wait for a size and then read those bytes without the lock.
 */
#include "PrProjXML/File/prprojXMLGrowingFile.h"

#include <utility>

namespace {

std::unique_ptr<prprojXMLInputFile> openForReading(const qvUtf8String& path) {
    auto file = std::make_unique<prprojXMLInputFile>(path);
    return file->isOpen() ? std::move(file) : nullptr;
}

} // namespace

bool prprojXMLGrowingFile::openComplete(const qvUtf8String& path) {
    std::unique_ptr<prprojXMLInputFile> file = openForReading(path);
    const int64_t size = file ? file->size() : -1;
    if (size < 0)
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_file = std::move(file);
        m_extent.size = static_cast<uint64_t>(size);
    }
    // Called after the size is set, so whoever sees the complete state sees the full size, and
    // outside the block above, because end locks the same mutex.
    finish(QvResult::success());
    return true;
}

bool prprojXMLGrowingFile::openWhileWriting(const qvUtf8String& path) {
    std::unique_ptr<prprojXMLInputFile> file = openForReading(path);
    const std::lock_guard lock(m_mutex);
    m_file = std::move(file);
    return m_file != nullptr;
}

void prprojXMLGrowingFile::publish(uint64_t size) {
    {
        const std::lock_guard lock(m_mutex);
        m_extent.size = size;
    }
    m_changed.notify_all();
}

void prprojXMLGrowingFile::finish(const QvResult& outcome) {
    end(outcome.isError ? State::failed : State::complete, outcome, nullptr);
}

void prprojXMLGrowingFile::finish(std::exception_ptr error) {
    end(State::failed, QvResult::error("The writing of the file ended with an exception"), std::move(error));
}

void prprojXMLGrowingFile::end(State state, const QvResult& outcome, std::exception_ptr error) {
    {
        const std::lock_guard lock(m_mutex);
        // A later end is ignored, so a clean-up can end the file as failed without overwriting a
        // real outcome.
        if (m_extent.state != State::writing)
            return;
        m_extent.state = state;
        m_outcome = outcome;
        m_error = std::move(error);
        m_ended.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

prprojXMLGrowingFile::Extent prprojXMLGrowingFile::waitFor(uint64_t size) const {
    std::unique_lock lock(m_mutex);
    // The end of the writing also wakes the reader, so the extent may be smaller than asked:
    // waiting for 5000 bytes of a file completed at 3000 returns 3000 and complete.
    m_changed.wait(lock, [&] { return m_extent.size >= size || m_extent.state != State::writing; });
    return m_extent;
}

bool prprojXMLGrowingFile::readAt(unsigned char* buffer, size_t size, uint64_t offset) const {
    // Takes no lock, so reads do not hold up publish; m_file must therefore not be reopened while
    // readers use it.
    return m_file && m_file->readAt(buffer, size, offset);
}

bool prprojXMLGrowingFile::isSameFileAs(const qvUtf8String& path) const {
    const std::lock_guard lock(m_mutex);
    return m_file && m_file->isSameFileAs(path);
}

QvResult prprojXMLGrowingFile::outcome() const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_extent.state != State::writing; });
    if (m_error)
        std::rethrow_exception(m_error);
    return m_outcome;
}

uint64_t prprojXMLGrowingFile::size() const {
    const std::lock_guard lock(m_mutex);
    return m_extent.size;
}
