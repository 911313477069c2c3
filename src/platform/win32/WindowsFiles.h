#pragma once
// The update commands' file system on Windows: the real files, through the W functions.
#include "update/Update.h"

#include <string>

namespace tavorin {

class WindowsFiles : public UpdateFiles {
public:
    bool FileExists(const std::string& path) override;
    std::int64_t FileAge(const std::string& path) override;
    // The copy is written beside `target` under a temporary name that joins no set, flushed to
    // the disk and moved over `target` (MoveFileExW, replacing, written through): `target` is
    // the old file or the whole copy, never a part. On failure the temporary file goes again.
    std::optional<CopyFailure> ReplaceWithCopy(const std::string& source,
                                               const std::string& target) override;
};

} // namespace tavorin
