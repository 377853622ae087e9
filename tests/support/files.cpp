#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ko_test {

temp_folder::temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ko_test_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
        f_path = buffer.data();
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    if (!f_path.empty())
        std::filesystem::remove_all(f_path, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ko_test
