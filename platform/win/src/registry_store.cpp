// The registry file: a text file of sections, one per key, with its values:
//   [HKEY_CLASSES_ROOT\CLSID\{...}]
//   @="default value"
//   "ThreadingModel"="Apartment"
//   "Flags"=dword:00000001
//   "Data"=hex:01,02
// Every change rewrites the whole file into a new file that then replaces
// the old one, under an exclusive lock on a neighbouring lock file, so
// writers in several processes neither corrupt nor lose each other's keys.
// Key names in section headers escape '%' and control characters as %XX, so
// a name with a line end cannot make a section of its own. A file with a
// line that cannot be read back is refused whole (ERROR_BADDB) and never
// rewritten, as is one with a header that names a key Windows cannot hold,
// and a read-only file is not replaced (ERROR_ACCESS_DENIED).
// Only a regular file is a registry, and a name that nothing bears an empty
// one; whatever else bears the name (a pipe, a device, a folder, a link that
// leads nowhere) is refused (ERROR_BADDB), as is a file that may not be read
// (ERROR_ACCESS_DENIED), and left as it is. What the reader refuses is never
// written: a tree whose text would pass the reader's bound is not saved.
// Each refusal is told in a sentence that names the file and, for a line
// that cannot be read, its number and text (ko_win::file_refusal).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <sstream>

#include "codepage.h"
#include "ko_win_standin.h"
#include "own_files.h"
#include "registry.h"

namespace ko_win {
namespace {

// Far more than any registry of a few servers holds; a larger file is
// refused before a byte of it is read.
constexpr size_t max_registry_size = 16u << 20;

std::mutex g_mutex;
std::string g_file_override;

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct file_state {
    std::string path;
    bool exists = false;
    mode_t mode = 0;
    struct timespec mtime {};
    struct timespec ctime {}; // a change of permissions changes what may be read
    off_t size = 0;
    ino_t inode = 0;
    bool operator==(const file_state& o) const {
        return path == o.path && exists == o.exists && mode == o.mode && size == o.size &&
               inode == o.inode && same_time(mtime, o.mtime) && same_time(ctime, o.ctime);
    }
};

registry::key g_roots;
file_state g_loaded;
bool g_has_loaded = false;

using own_files::shown;

// What bears the name: the file a link leads to, else the name itself, so
// that a link that leads nowhere is not taken for a missing file.
file_state state_of(const std::string& path) {
    file_state s;
    s.path = path;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.mode = st.st_mode;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
        s.size = st.st_size;
        s.inode = st.st_ino;
    }
    return s;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"')
            out.push_back('\\'), out.push_back(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out.push_back(c);
    }
    return out;
}

// Reads a quoted string at s[pos] (pos at the opening quote); pos ends after
// the closing quote.
bool unquote(const std::string& s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size()) {
            char n = s[++pos];
            out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

std::string hex_bytes(const std::string& data) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(data[i]));
        out += buf;
    }
    return out;
}

bool is_hex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Whole hexadecimal text of at most max_digits digits.
bool hex_number(const std::string& text, size_t max_digits, unsigned long& value) {
    if (!is_hex(text) || text.size() > max_digits)
        return false;
    value = std::strtoul(text.c_str(), nullptr, 16);
    return true;
}

bool parse_data(const std::string& text, registry::value& v) {
    size_t pos = 0;
    unsigned long number = 0;
    if (!text.empty() && text[0] == '"') {
        v.type = REG_SZ;
        return unquote(text, pos, v.data) && pos == text.size();
    }
    if (text.rfind("dword:", 0) == 0) {
        if (!hex_number(text.substr(6), 8, number))
            return false;
        uint32_t d = static_cast<uint32_t>(number);
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&d), 4);
        return true;
    }
    size_t colon = text.find(':');
    if (text.rfind("hex", 0) != 0 || colon == std::string::npos)
        return false;
    if (colon == 3)
        v.type = REG_BINARY;
    else if (text[3] == '(' && text[colon - 1] == ')' &&
             hex_number(text.substr(4, colon - 5), 8, number))
        v.type = static_cast<DWORD>(number);
    else
        return false;
    v.data.clear();
    const std::string bytes = text.substr(colon + 1);
    for (size_t start = 0; start < bytes.size(); start += 3) {
        if (!hex_number(bytes.substr(start, 2), 2, number) ||
            (start + 2 < bytes.size() && bytes[start + 2] != ','))
            return false;
        v.data.push_back(static_cast<char>(number));
    }
    return true;
}

bool parse_value_line(const std::string& line, registry::key& k) {
    registry::value v;
    size_t pos = 0;
    if (line[0] == '@')
        pos = 1;
    else if (!unquote(line, pos, v.name))
        return false;
    if (pos >= line.size() || line[pos] != '=' || !parse_data(line.substr(pos + 1), v))
        return false;
    k.values[registry::fold(v.name)] = v;
    return true;
}

// A key name in a section header: '%' and control characters as %XX.
std::string escape_key(const std::string& name) {
    std::string out;
    char buf[4];
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || c == '%') {
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool unescape_key(const std::string& text, std::string& name) {
    name.clear();
    unsigned long number = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        if (u < 32)
            return false;
        if (text[i] != '%') {
            name.push_back(text[i]);
            continue;
        }
        if (!hex_number(text.substr(i + 1, 2), 2, number) || text.size() < i + 3)
            return false;
        name.push_back(static_cast<char>(number));
        i += 2;
    }
    return true;
}

// A line or a name as a refusal shows it: on one line, its control
// characters and a byte-order mark (which no terminal shows) escaped, cut
// short when long.
std::string shown_line(const std::string& line) {
    constexpr size_t shown_bytes = 200;
    size_t cut = std::min(line.size(), shown_bytes);
    while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut; // not inside a character
    std::string text = printable_text(line.substr(0, cut));
    for (size_t at = 0; (at = text.find("\xEF\xBB\xBF", at)) != std::string::npos;)
        text.replace(at, 3, "\\uFEFF");
    return "\"" + text + (cut < line.size() ? "...\"" : "\"");
}

// The key path a section header spells: the root's name and the key names,
// each unescaped; empty, or why it cannot be read. A path deeper than
// Windows holds is refused before it is split.
std::string header_path(const std::string& text, std::vector<std::string>& path) {
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '\\')) > registry::max_key_depth)
        return "the key is more than " + std::to_string(registry::max_key_depth) +
               " levels below its root";
    for (size_t start = 0;;) {
        const size_t end = text.find('\\', start);
        path.emplace_back();
        if (!unescape_key(text.substr(start, end - start), path.back()))
            return "a key name holds a control character or a '%' that is no %XX escape";
        if (end == std::string::npos)
            return "";
        start = end + 1;
    }
}

// Why the key path is none that Windows holds; empty when create makes it.
std::string path_problem(registry::key& roots, const std::vector<std::string>& path) {
    if (!roots.subkeys.count(registry::fold(path[0])))
        return shown_line(path[0]) +
               " is no root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE)";
    for (size_t i = 1; i < path.size(); ++i)
        if (const std::string problem = registry::key_name_problem(path[i]); !problem.empty())
            return "the key name " + shown_line(path[i]) + " " + problem;
    return "";
}

// "[path]": the key of the path, made as needed; null, with the reason, when
// the header cannot be read or names a key that Windows cannot hold, which
// no registry holds: the unregistration's depth-first walk would take an
// empty name for the key itself and recurse without end.
registry::key* section_key(const std::string& line, registry::key& roots, std::string& why) {
    if (line.size() < 3 || line.back() != ']') {
        why = "is no section header, which is '[', the key's path, ']' and nothing more";
        return nullptr;
    }
    std::vector<std::string> path;
    why = header_path(line.substr(1, line.size() - 2), path);
    if (why.empty())
        why = path_problem(roots, path);
    bool created = false;
    registry::key* k = why.empty() ? registry::create(roots, path, created) : nullptr;
    if (!k)
        why = "names no key the registry can hold: " + why;
    return k;
}

// Why a line that is neither empty, a comment, a header nor a value line
// within a section cannot be read.
std::string line_problem(const std::string& line, bool in_section) {
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        return "begins with a byte-order mark, which the registry file never holds";
    if (!in_section)
        return "is a value before the first section header";
    return "is no value, which is \"name\"=data or @=data with no space around '=', the data "
           "being \"text\", dword:<8 hex digits> or hex:<bytes>";
}

// Why a file that bears the registry's name cannot be read.
LONG refusal(int error) {
    return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_BADDB;
}

std::string refusal_text(const std::string& path, int error) {
    const std::string file = "the registry file " + shown(path);
    if (error == EACCES || error == EPERM)
        return file + " may not be read; it is left as it is";
    if (error == EFBIG)
        return file + " is larger than " + std::to_string(max_registry_size >> 20) +
               " MiB, more than any registry holds; it is left unread";
    if (error == EINVAL || error == ENOENT || error == ELOOP)
        return file + " is no regular file (a pipe, a device, a folder or a link that leads " +
               "nowhere); it is left as it is";
    return file + " cannot be read: " + std::strerror(error);
}

// The registry file's text; empty when nothing bears the name (ENOTDIR: a
// file stands where a folder of the path would be). Only a regular file of at
// most max_registry_size bytes is read (read_input_file): taking a pipe, a
// device, a file that may not be read or one too large to be a registry for
// an empty registry would rewrite it and lose whatever keys it holds.
LONG read_registry_file(const std::string& path, std::string& text, std::string& why) {
    text.clear();
    struct stat st;
    int error = 0;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_SUCCESS;
        error = errno;
    } else if (!ko_win::read_input_file(path, max_registry_size, text)) {
        error = errno;
    }
    if (error == 0)
        return ERROR_SUCCESS;
    why = refusal_text(path, error);
    return refusal(error);
}

// ERROR_BADDB when a line cannot be read: the file is then refused whole, so
// that no key takes the values of another and nothing is lost by a rewrite.
// `why` names the file, the line and its text.
LONG load(const std::string& path, registry::key& roots, std::string& why) {
    roots.subkeys.clear();
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
        auto& slot = roots.subkeys[registry::fold(root)];
        slot = std::make_unique<registry::key>();
        slot->name = root;
    }
    std::string text;
    if (const LONG read = read_registry_file(path, text, why); read != ERROR_SUCCESS)
        return read;
    std::istringstream in(text);
    std::string line, problem;
    registry::key* current = nullptr;
    for (size_t number = 1; problem.empty() && std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[')
            current = section_key(line, roots, problem);
        else if (!current || !parse_value_line(line, *current))
            problem = line_problem(line, current != nullptr);
        if (!problem.empty())
            why = "the registry file " + shown(path) +
                  " cannot be read, and is left as it is: line " + std::to_string(number) + " " +
                  problem + "; the line is " + shown_line(line);
    }
    return problem.empty() ? ERROR_SUCCESS : ERROR_BADDB;
}

// The path grows and shrinks in one string: a deep key costs no copy of its
// path for each of its levels. Stops, false, once the text is longer than
// max_registry_size, which the reader would refuse: a tree of deep keys with
// long names takes far more room written out, each key with its whole path,
// than the file it was read from.
bool save_key(std::string& out, std::string& path, const registry::key& k) {
    out += '[' + path + "]\n";
    for (auto& [folded, v] : k.values) {
        out += (v.name.empty() ? std::string("@") : '"' + escape(v.name) + '"') + '=';
        if (v.type == REG_SZ) {
            out += '"' + escape(v.data) + "\"\n";
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            uint32_t d;
            std::memcpy(&d, v.data.data(), 4);
            char buf[16];
            std::snprintf(buf, sizeof buf, "dword:%08x", d);
            out += buf + std::string("\n");
        } else if (v.type == REG_BINARY) {
            out += "hex:" + hex_bytes(v.data) + '\n';
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
            out += buf + hex_bytes(v.data) + '\n';
        }
        if (out.size() > max_registry_size)
            return false;
    }
    out += '\n';
    for (auto& [folded, sub] : k.subkeys) {
        const size_t length = path.size();
        path += '\\' + escape_key(sub->name);
        if (!save_key(out, path, *sub))
            return false;
        path.resize(length);
    }
    return out.size() <= max_registry_size;
}

void make_parent_folder(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') {
            std::string dir = path.substr(0, i);
            ::mkdir(dir.c_str(), 0755);
        }
}

// The file's text; false when it would be longer than its reader takes.
bool registry_text(const registry::key& roots, std::string& text) {
    text = "; registry of the Windows stand-in\n\n";
    for (auto& [folded, root] : roots.subkeys) {
        std::string path = escape_key(root->name);
        if (!save_key(text, path, *root))
            return false;
    }
    return true;
}

// The file that a save replaces: the one a link leads to, so that the link
// stays and its file gets the keys. The file was found readable just
// before, so a link here leads to a regular file.
std::string replaced_file(const std::string& path) {
    struct stat st;
    char target[PATH_MAX];
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), target))
        return target;
    return path;
}

// Replaces the file (no link) by one that holds the tree; `why` says why
// it does not.
LONG save(const std::string& file, const registry::key& roots, std::string& why) {
    const std::string named = "the registry file " + shown(file);
    // The file is replaced by a new one, which its own mode would not stop.
    if (read_only_file(file)) {
        why = named + " is read-only; nothing is written";
        return ERROR_ACCESS_DENIED;
    }
    std::string text;
    if (!registry_text(roots, text)) {
        why = named + " would grow past " + std::to_string(max_registry_size >> 20) +
              " MiB, more than its reader takes; nothing is written";
        return ERROR_NOT_ENOUGH_QUOTA;
    }
    // A name of this process alone, so that a second writer never meets it.
    if (replace_file(file, file + ".new." + std::to_string(::getpid()), text))
        return ERROR_SUCCESS;
    if (interrupted_error(errno)) {
        why = interruption_reason() + " before " + named + " was written; it is left as it was";
        return ERROR_CANCELLED;
    }
    why = named + " cannot be written (" + std::strerror(errno) + "); it is left as it was";
    return ERROR_WRITE_FAULT;
}

// Holds an exclusive lock on "<file>.lock" while it lives. The lock file is
// never made through a link at its name (a dangling one would make a file
// where it leads), and only a regular file there is taken for it: anything
// else is the user's and is left as it is, and nothing is written
// (ERROR_BADDB). The lock file itself is never written.
class file_lock {
public:
    explicit file_lock(const std::string& path) {
        make_parent_folder(path);
        const std::string name = path + ".lock";
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        const int error = errno;
        struct stat st;
        if (fd_ < 0 && ::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            refuse(ERROR_BADDB, name, "is no regular file, which is left as it is");
        } else if (fd_ < 0) {
            refuse(ERROR_WRITE_FAULT, name, std::string("cannot be made: ") + std::strerror(error));
        } else if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            release();
            refuse(ERROR_BADDB, name, "is no regular file, which is left as it is");
        } else {
            wait(name);
        }
    }
    ~file_lock() { release(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    // ERROR_SUCCESS while the lock is held.
    LONG refusal() const { return fd_ >= 0 ? ERROR_SUCCESS : refusal_; }
    const std::string& why() const { return why_; }

private:
    // Waits for the lock while another process holds it. A signal ends the
    // wait at once, with nothing written: the wait is a try every few
    // milliseconds, since a blocking flock would be taken up again after the
    // handler (SA_RESTART) and hold the run until the lock is free.
    void wait(const std::string& name) {
        const struct timespec pause = {0, 10 * 1000 * 1000};
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK && error != EINTR) {
                release();
                refuse(ERROR_WRITE_FAULT, name, std::string("cannot be locked: ") + std::strerror(error));
                return;
            }
            if (interruption() != 0) {
                release();
                refusal_ = ERROR_CANCELLED;
                why_ = interruption_reason() +
                       " while another process held the registry's lock file " + shown(name) +
                       "; nothing is written";
                return;
            }
            ::nanosleep(&pause, nullptr);
        }
    }
    void release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void refuse(LONG refusal, const std::string& name, const std::string& problem) {
        refusal_ = refusal;
        why_ = "the registry's lock file " + shown(name) + " " + problem + "; nothing is written";
    }

    int fd_ = -1;
    LONG refusal_ = ERROR_WRITE_FAULT;
    std::string why_;
};

LONG g_load_result = ERROR_SUCCESS;
std::string g_load_refusal;

// Reads the file when it changed; the refusal while it cannot be read back.
LONG refresh(const std::string& path) {
    file_state now = state_of(path);
    if (g_has_loaded && now == g_loaded)
        return g_load_result;
    g_load_refusal.clear();
    g_load_result = load(path, g_roots, g_load_refusal);
    g_loaded = now;
    g_has_loaded = true;
    return g_load_result;
}

// A registry function's answer; a refusal is told.
LONG answer(LONG result, const std::string& why) {
    if (result != ERROR_SUCCESS)
        own_files::note_refusal(why);
    return result;
}

// Whether a path given for a file ends where a folder's name would: with a
// separator, "." or "..". Taken as it stands, it would make that folder and
// fail only when the registry is written.
bool names_folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

// The registry file: the one set, else the one the environment names:
// KO_REGISTRY_FILE, else a file in XDG_CONFIG_HOME, else in HOME, the first
// variable set deciding. None, with the reason, when that variable holds a
// control character or none is set: no registry goes to a folder that
// anyone may write, where another user could put keys that load a library
// of theirs.
LONG locate(std::string& path, std::string& why) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        path = g_file_override;
    }
    if (!path.empty()) {
        path = own_files::absolute_path(path);
        return ERROR_SUCCESS;
    }
    const std::pair<const char*, const char*> places[] = {
        {"KO_REGISTRY_FILE", ""},
        {"XDG_CONFIG_HOME", "/ko/registry.reg"},
        {"HOME", "/.config/ko/registry.reg"},
    };
    for (const auto& [variable, file] : places) {
        std::string value;
        if (!own_files::path_variable(variable, value, why))
            return ERROR_INVALID_NAME;
        if (!value.empty() && *file == '\0' && names_folder(value)) {
            why = std::string("the environment variable ") + variable +
                  " names a folder, not a registry file: \"" + own_files::shown(value) + "\"";
            return ERROR_INVALID_NAME;
        }
        if (!value.empty()) {
            path = own_files::absolute_path(value + file);
            return ERROR_SUCCESS;
        }
    }
    why = "no registry file: none of KO_REGISTRY_FILE, XDG_CONFIG_HOME and HOME is set, and a "
          "folder that anyone may write is no place for it; set KO_REGISTRY_FILE or HOME";
    return ERROR_PATH_NOT_FOUND;
}

} // namespace

void set_registry_file(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_file_override = path;
}

std::string registry_file() {
    std::string path, why;
    locate(path, why);
    return path;
}

std::string registry_file_refusal() {
    std::string path, why;
    locate(path, why);
    return why;
}

namespace registry {

std::string fold(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

key* find(key& roots, const std::vector<std::string>& path) {
    key* k = &roots;
    for (auto& name : path) {
        auto it = k->subkeys.find(fold(name));
        if (it == k->subkeys.end())
            return nullptr;
        k = it->second.get();
    }
    return k;
}

std::string key_name_problem(const std::string& name) {
    std::u16string characters;
    if (name.empty())
        return "is empty";
    if (name.find_first_of(std::string("\\\0", 2)) != std::string::npos)
        return "holds a '\\' or a NUL";
    if (!decode(CP_UTF8, name.data(), name.size(), true, characters))
        return "is no UTF-8 text";
    if (characters.size() > max_key_name)
        return "is longer than " + std::to_string(max_key_name) + " characters";
    return "";
}

bool valid_key_name(const std::string& name) {
    return key_name_problem(name).empty();
}

// Roots are never made here: they are there from the load on. Every name
// is checked before a key is made, so that a refused path leaves no part of
// itself behind.
key* create(key& roots, const std::vector<std::string>& path, bool& created) {
    created = false;
    if (path.empty() || path.size() - 1 > max_key_depth ||
        !std::all_of(path.begin() + 1, path.end(), valid_key_name))
        return nullptr;
    auto root = roots.subkeys.find(fold(path[0]));
    if (root == roots.subkeys.end())
        return nullptr;
    key* k = root->second.get();
    for (size_t i = 1; i < path.size(); ++i) {
        auto& slot = k->subkeys[fold(path[i])];
        if (!slot) {
            slot = std::make_unique<key>();
            slot->name = path[i];
            created = true;
        }
        k = slot.get();
    }
    return k;
}

} // namespace registry

// The open batch of changes (ko_win::registry_batch): from its first change
// to its end it holds the lock, and its changes stay in the tree in memory,
// which reads see, until its commit writes them as one.
struct batch_state {
    std::unique_ptr<file_lock> lock; // from the first change on
    std::string path;                // the registry file as located
    std::string target;              // the file that is replaced
    bool changed = false;
    bool written = false;            // a commit wrote the file
    LONG refusal = ERROR_SUCCESS;    // the first change refused, which fails the batch
    std::string why;
};

namespace {

batch_state* g_batch = nullptr;

// A change within the open batch; g_mutex is held.
LONG change_in_batch(batch_state& batch, const std::string& path,
                     const std::function<bool(registry::key& roots)>& fn) {
    if (batch.refusal != ERROR_SUCCESS)
        return answer(batch.refusal, batch.why);
    if (!batch.lock) {
        batch.path = path;
        batch.target = replaced_file(path);
        batch.lock = std::make_unique<file_lock>(batch.target);
        if (batch.lock->refusal() != ERROR_SUCCESS) {
            batch.refusal = batch.lock->refusal();
            batch.why = batch.lock->why();
            batch.lock.reset();
        } else if (const LONG loaded = refresh(path); loaded != ERROR_SUCCESS) {
            batch.refusal = loaded;
            batch.why = g_load_refusal;
        }
        if (batch.refusal != ERROR_SUCCESS)
            return answer(batch.refusal, batch.why);
    }
    if (fn(g_roots))
        batch.changed = true;
    return ERROR_SUCCESS;
}

} // namespace

namespace registry {

LONG with_tree(bool write, const std::function<bool(key& roots)>& fn) {
    std::string path, why;
    if (const LONG located = locate(path, why); located != ERROR_SUCCESS)
        return answer(located, why);
    std::lock_guard<std::mutex> lock(g_mutex);
    // A refused file is refused before its lock file is made beside it.
    if (const LONG loaded = refresh(path); !write || loaded != ERROR_SUCCESS) {
        if (loaded == ERROR_SUCCESS)
            fn(g_roots);
        return answer(loaded, g_load_refusal);
    }
    if (g_batch)
        return change_in_batch(*g_batch, path, fn);
    // Writers that name the file through a link and writers that name it
    // itself take one lock.
    const std::string target = replaced_file(path);
    file_lock file(target);
    if (file.refusal() != ERROR_SUCCESS)
        return answer(file.refusal(), file.why());
    if (const LONG loaded = refresh(path); loaded != ERROR_SUCCESS)
        return answer(loaded, g_load_refusal);
    if (!fn(g_roots))
        return ERROR_SUCCESS;
    const LONG saved = save(target, g_roots, why);
    if (saved != ERROR_SUCCESS) {
        g_has_loaded = false; // the tree no longer matches the file
        return answer(saved, why);
    }
    g_loaded = state_of(path);
    return ERROR_SUCCESS;
}

bool read_string(const std::string& key_path, const std::string& value_name, std::string& text) {
    bool found = false;
    with_tree(false, [&](key& roots) {
        key* k = find(roots, split_path(key_path));
        if (!k)
            return false;
        auto it = k->values.find(fold(value_name));
        if (it != k->values.end() && it->second.type == REG_SZ) {
            text = it->second.data;
            found = true;
        }
        return false;
    });
    return found;
}

bool write_string(const std::string& key_path, const std::string& value_name,
                  const std::string& text) {
    key* k = nullptr;
    const LONG saved = with_tree(true, [&](key& roots) {
        bool created;
        k = create(roots, split_path(key_path), created);
        if (k) {
            value v;
            v.name = value_name;
            v.data = text;
            k->values[fold(value_name)] = v;
        }
        return k != nullptr;
    });
    return saved == ERROR_SUCCESS && k != nullptr;
}

bool delete_tree(const std::string& key_path) {
    auto path = split_path(key_path);
    bool found = false;
    bool saved =
        ERROR_SUCCESS == with_tree(true, [&](key& roots) {
            key* parent = path.size() >= 2 ? find(roots, {path.begin(), path.end() - 1}) : nullptr;
            found = parent && parent->subkeys.erase(fold(path.back())) > 0;
            return found;
        });
    return found && saved;
}

std::vector<std::string> subkey_names(const std::string& key_path) {
    std::vector<std::string> names;
    with_tree(false, [&](key& roots) {
        if (key* k = find(roots, split_path(key_path)))
            for (auto& [folded, sub] : k->subkeys)
                names.push_back(sub->name);
        return false;
    });
    return names;
}

} // namespace registry
registry_batch::registry_batch() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_batch)
        return; // joins the batch open already
    f_state = new batch_state;
    g_batch = f_state;
}

// What was not committed is dropped: the tree in memory is read again from
// the file, which never saw it.
registry_batch::~registry_batch() {
    if (!f_state)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (f_state->changed)
        g_has_loaded = false;
    g_batch = nullptr;
    delete f_state;
}

bool registry_batch::written() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return f_state && f_state->written;
}

LONG registry_batch::commit() {
    if (!f_state)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(g_mutex);
    batch_state& batch = *f_state;
    if (batch.refusal != ERROR_SUCCESS)
        return answer(batch.refusal, batch.why);
    if (!batch.changed)
        return ERROR_SUCCESS;
    std::string why;
    const LONG saved = save(batch.target, g_roots, why);
    batch.changed = false;
    if (saved != ERROR_SUCCESS) {
        g_has_loaded = false;
        batch.lock.reset();
        return answer(saved, why);
    }
    g_loaded = state_of(batch.path);
    batch.lock.reset();
    batch.written = true;
    return ERROR_SUCCESS;
}

} // namespace ko_win
