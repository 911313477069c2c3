#pragma once
// The settings store as a per-user file, $XDG_CONFIG_HOME/Quibex/Tavorin.reg.
#include "tools/System.h"

#include <string>

namespace tavorin {

// Writers take an exclusive lock on "<file>.lock" beside the store, so processes writing at
// once go one after another, each on the text the one before left. A write goes to
// "<file>.tmp", is flushed to the disk and renamed over the store: the file is always either
// the old or the new store, whenever the writer is stopped.
class FileStore : public SettingsStore {
public:
    explicit FileStore(std::string path) : m_path(std::move(path)) {}

    // $XDG_CONFIG_HOME (when absolute, else ~/.config) + "/Quibex/Tavorin.reg".
    static std::string DefaultPath();

    std::string Name() const override { return m_path; }
    std::optional<std::string> Read() override;
    void Update(const std::function<std::string(std::optional<std::string>)>& change) override;

private:
    std::string m_path;
};

} // namespace tavorin
