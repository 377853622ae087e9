#include "support/ansi_path.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace ko_test {
namespace {

// Whether code page 1251 holds every character of the UTF-8 text: the
// conversion stops at a character it lacks, or at a byte that is no UTF-8.
bool held_by_1251(const std::string& utf8) {
    const iconv_t to_1251 = iconv_open("CP1251", "UTF-8");
    if (to_1251 == reinterpret_cast<iconv_t>(-1))
        throw std::system_error(errno, std::generic_category(), "no conversion to CP1251");
    std::string in = utf8, out(utf8.size(), '\0'); // a character is at least one byte of UTF-8
    char *from = in.data(), *to = out.data();
    size_t left = in.size(), room = out.size();
    const bool converted = iconv(to_1251, &from, &left, &to, &room) != static_cast<size_t>(-1);
    iconv_close(to_1251);
    return converted && left == 0;
}

// The links of this process, each in a numbered folder of its own under one
// temporary folder, so that each keeps the name of what it leads to. Only the
// process that made the folder removes it: a child that was forked and exits
// leaves it to its parent.
class links {
public:
    ~links() {
        std::error_code ignored;
        if (!f_folder.empty() && ::getpid() == f_owner)
            std::filesystem::remove_all(f_folder, ignored);
    }
    std::string to(const std::string& path) {
        std::lock_guard<std::mutex> lock(f_mutex);
        auto found = f_made.find(path);
        if (found != f_made.end())
            return found->second;
        if (f_folder.empty())
            make_folder();
        const std::filesystem::path target = std::filesystem::absolute(path);
        const std::filesystem::path own = f_folder + "/" + std::to_string(f_made.size() + 1);
        const std::string link = (own / target.filename()).string();
        if (!held_by_1251(link))
            throw std::runtime_error("code page 1251 cannot hold " + link + ", a link to " + path);
        std::filesystem::create_directory(own);
        std::filesystem::create_symlink(target, link);
        return f_made.emplace(path, link).first->second;
    }

private:
    void make_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ko_ansi_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(),
                                    "no temporary folder " + pattern);
        f_folder = buffer.data();
        f_owner = ::getpid();
    }

    std::mutex f_mutex;
    std::string f_folder;
    pid_t f_owner = 0;
    std::map<std::string, std::string> f_made;
};

} // namespace

std::string ansi_path_to(const std::string& path) {
    if (held_by_1251(path))
        return path;
    static links made;
    return made.to(path);
}

} // namespace ko_test
