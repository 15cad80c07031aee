#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Copies one file with its metadata, the way copyfile(3) does with COPYFILE_ALL | COPYFILE_NOFOLLOW:
// the data in chunks, then extended attributes, owner, mode and times. A symbolic link is recreated,
// never followed, on either side. An existing destination is replaced only once the copy is complete and
// on the disk, and its folder is synced after; a copy that fails leaves no partial file behind.
class qvFileCopier {
public:
    // Event kinds and stages of a status report, numbered as copyfile(3) numbers them.
    enum What : int { kWhatData = 4, kWhatXattr = 5 };
    enum Stage : int { kStageStart = 1, kStageFinish = 2, kStageError = 3, kStageProgress = 4 };
    enum Reply : int { kReplyContinue = 0, kReplyQuit = 2 };

    struct Status {
        int what = kWhatData;
        int stage = kStageProgress;
        // Bytes of the file's data copied so far.
        int64_t copied = 0;
        // The errno value of an error report, else 0.
        int error = 0;
    };

    // Called on the copying thread; kReplyQuit stops the copy.
    using StatusCallback = std::function<int(const Status&)>;

    static constexpr size_t kChunkSize = size_t(16) << 20;

    // Not an errno value: the bytes copied differ from the source's size at the start, or the source's
    // size or modification time changed while it was copied.
    static constexpr int kSourceChanged = -1;

    // 0 on success, otherwise the errno value of the failure: EINVAL when to is from itself
    // (same device and inode), EISDIR or ENOTSUP for a source that is neither a file nor a link, EEXIST
    // for a destination that is a device, FIFO or socket, ECANCELED when the callback quits; or
    // kSourceChanged. A failed copy leaves the destination as it was.
    static int copy(const std::string& from, const std::string& to, const StatusCallback& callback);
};
