#pragma once
// The update commands' file system: the real files.
#include "update/Update.h"

#include <string>

namespace tavorin {

class DiskFiles : public UpdateFiles {
public:
    bool FileExists(const std::string& path) override;
    std::int64_t FileAge(const std::string& path) override;
    // The copy is written beside `target` under a hidden temporary name, flushed to the disk and
    // renamed over `target`; on any failure the temporary file is removed again. The copy takes
    // the permissions of the file it replaces (0644 for a new one).
    std::optional<CopyFailure> ReplaceWithCopy(const std::string& source,
                                               const std::string& target) override;
};

} // namespace tavorin
