#pragma once
// A temporary folder for one test, removed with everything in it when the test ends.
#include "tools/Path.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace tavorin::test {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path dir = temp / ("tavorin-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(dir)) {
                std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
                m_path = PathText(dir);
            }
        }
        if (m_path.empty())
            throw std::runtime_error("no temporary folder");
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(FsPath(m_path), ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return m_path; }
    // `name` inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes `bytes` to `name` (folders made as needed) and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string full = *this / name;
        std::filesystem::create_directories(FsPath(full).parent_path());
        std::ofstream(FsPath(full), std::ios::binary) << bytes;
        return full;
    }
    // The whole content of `full` ("" when it cannot be read).
    static std::string Read(const std::string& full) {
        std::ifstream in(FsPath(full), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_path;
};

} // namespace tavorin::test
