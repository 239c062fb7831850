#pragma once

// New files on a volume that runs out of room: the name is made, and from a chosen moment every
// write to the file fails with ENOSPC (it is then written to /dev/full); or, with `createError`,
// the name itself cannot be made.

#include "WorkFolders/FileOperations.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace kbl::testing {

class FullDisk final : public files::SystemFileOperations {
public:
    std::optional<int> createError; // errno of making the name: ENOSPC (no free inodes), EDQUOT, …
    bool fullFromTheStart = false;

    std::variant<files::Descriptor, files::FileError> openNew(const QString &path, uint mode) override
    {
        ++opened;
        if (createError)
            return files::FileError::fromErrno(*createError);
        auto made = SystemFileOperations::openNew(path, mode);
        if (auto *file = std::get_if<files::Descriptor>(&made)) {
            m_fd = file->get();
            if (fullFromTheStart)
                fillUp();
        }
        return made;
    }

    // From now on the file opened last gets ENOSPC for every write. From any thread, while the
    // file is open.
    void fillUp()
    {
        const files::Descriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        if (m_fd >= 0 && full.valid())
            ::dup3(full.get(), m_fd, O_CLOEXEC);
    }

    std::atomic<int> opened = 0;

private:
    std::atomic<int> m_fd = -1;
};

} // namespace kbl::testing
