// Shared set-up for the file command tests: a temporary folder, sparse files
// of any size, and answers read back as JSON.
#pragma once

#include <cstdint>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "services/commands/command_table.h"
#include "temp_dir.h"

namespace tl::files {

class FilesTest : public ::testing::Test {
protected:
    // A file of `size` zero bytes that takes no disk space.
    std::string sparse(const std::string& name, std::uint64_t size) {
        const std::string path = dir / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
        return path;
    }

    static nlohmann::json parsed(const commands::Answer& answer) {
        return nlohmann::json::parse(answer.to_json());
    }

    static std::string error_of(const commands::Answer& answer) {
        EXPECT_EQ(answer.kind, commands::Answer::Kind::Error);
        return answer.message;
    }

    test::TempDir dir;
};

}  // namespace tl::files
