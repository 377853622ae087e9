#include "support/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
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

std::vector<std::string> files_under(const std::string& folder) {
    std::vector<std::string> result;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            result.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(result.begin(), result.end());
    return result;
}

std::string build_content(const std::string& path) {
    std::string bytes = read_file(path);
    if (path.size() > 4 && path.substr(path.size() - 4) == ".dbf" && bytes.size() > 4)
        bytes.replace(1, 3, 3, '\0');
    return bytes;
}

void point_index_at_first_record(const std::string& shx_path) {
    const size_t header = 100, entry = 8;
    std::string bytes = read_file(shx_path);
    for (size_t at = header + entry; at + entry <= bytes.size(); at += entry)
        bytes.replace(at, entry, bytes, header, entry);
    std::ofstream(shx_path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace ko_test
