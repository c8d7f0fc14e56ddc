// A fresh folder under $TMPDIR for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tl::test {

// Creates a uniquely named folder on construction and deletes it with its contents on destruction,
// so tests neither collide nor leave files behind. Paths are handed out as plain strings:
// operator/ only builds one, while write also creates or replaces the file and throws if a write
// error shows. Copying is disabled because two owners would delete the same folder.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp replaces the six X's in
        // place, so the string must be writable and holds the real path afterwards.
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tl-unit-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        // Gives the owner full access again in case a test took it away, since the contents could
        // not be removed otherwise. Errors go to a code because a destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes bytes to a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = *this / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file);
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tl::test
