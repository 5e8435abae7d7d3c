// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace tandrel::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder itself.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // A path inside the folder.
    [[nodiscard]] std::string file(const std::string& name) const {
        return (path_ / name).string();
    }

private:
    std::filesystem::path path_;
};

// Writes bytes to a file, replacing it.
void writeFileBytes(const std::string& path, const std::string& bytes);
// The bytes of a file; empty when it cannot be read.
[[nodiscard]] std::string readFileBytes(const std::string& path);

} // namespace tandrel::test
