/*
 * Reads and writes the one-word theme file, using the value in memory to skip needless writes.
 */
#include "host/theme_memory.h"

#include <fstream>

#include "host/replace_file.h"

namespace tl::host {

void ThemeMemory::load() {
    std::ifstream in(file_);
    std::string word;
    if (!(in >> word)) return;
    if (word == "dark") dark_ = true;
    if (word == "light") dark_ = false;
}

std::string ThemeMemory::remember(bool dark) {
    // While nothing is kept, dark_ equals neither true nor false, so the first call writes.
    if (dark_ == dark) return {};
    dark_ = dark;
    return replace_file(file_, dark ? "dark\n" : "light\n");
}

}  // namespace tl::host
