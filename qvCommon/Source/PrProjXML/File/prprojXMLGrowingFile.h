#pragma once

#include "PrProjXML/File/prprojXMLInputFile.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

// A file that one thread writes while other threads read it behind the writer. The writer publishes how
// many bytes the file holds and, once, how its writing ended; a reader waits (on a condition variable)
// until the bytes it needs are there or the writing has ended. The readers' handle is opened before the
// first byte is written, so a rename of the finished file does not disturb them.
class prprojXMLGrowingFile {
public:
    enum class State { writing, complete, failed };
    // What the readers may read: the first `size` bytes, and whether more can come.
    struct Extent {
        uint64_t size = 0;
        State state = State::writing;
    };

    prprojXMLGrowingFile() = default;
    prprojXMLGrowingFile(const prprojXMLGrowingFile&) = delete;
    prprojXMLGrowingFile& operator=(const prprojXMLGrowingFile&) = delete;

    // A file written before: complete at its present size. False when it is no regular file that can be
    // read (the state stays writing).
    bool openComplete(const qvUtf8String& path);

    // Writer: opens the file it has just created for the readers; false when it cannot.
    bool openWhileWriting(const qvUtf8String& path);
    // Writer: the file now holds `size` bytes.
    void publish(uint64_t size);
    // Ends the writing: complete when `outcome` is no error, failed otherwise. Only the first end counts.
    void finish(const QvResult& outcome);
    // Ends the writing as failed by an exception, which `outcome` rethrows.
    void finish(std::exception_ptr error);

    // Reader: waits until the file holds at least `size` bytes or its writing has ended.
    Extent waitFor(uint64_t size) const;
    // Reader: `size` bytes from `offset`, all within what `waitFor` reported; false on a read error.
    bool readAt(unsigned char* buffer, size_t size, uint64_t offset) const;
    // True when `path` names this very file (same device and inode); false before the writer opened it.
    bool isSameFileAs(const qvUtf8String& path) const;
    // Whether the writing has ended, without waiting.
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }
    // Waits for the end of the writing: the writer's outcome; rethrows the writer's exception.
    QvResult outcome() const;
    // The bytes published so far; once the writing is complete, the whole file.
    uint64_t size() const;

private:
    void end(State state, const QvResult& outcome, std::exception_ptr error);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::unique_ptr<prprojXMLInputFile> m_file;
    Extent m_extent;
    QvResult m_outcome;
    std::exception_ptr m_error;
    std::atomic<bool> m_ended{false};
};
