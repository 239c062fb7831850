#pragma once

// Converts one video for real: prepare a readable source, probe it again, convert it into a work
// file the library names, check the new file, and have the library save it. Every failure ends
// in a worded kept result, but a work file that ran out of room ends in out-of-space; a cancel
// ends in interrupted, at once while converting and before any later step (the check, the save)
// begins. A save under way is finished.

#include "Engine/ItemProcessor.h"
#include "WorkFolders/FileOperations.h"

namespace kbl {

class HEVCItemProcessor final : public ItemProcessor {
public:
    // Work files are created through `files` (none: the system's).
    explicit HEVCItemProcessor(std::shared_ptr<files::FileOperations> files = {}) : m_files(std::move(files)) {}

    QCoro::Task<ProcessResult> process(QueueItem item, ConversionSettings settings, MediaLibrary *library,
                                       std::shared_ptr<ProcessControl> control, ProgressFunction progress) override;

private:
    std::shared_ptr<files::FileOperations> m_files;
};

} // namespace kbl
