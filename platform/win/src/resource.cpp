// Resources of modules: found in the loaded module's table, or read from a
// module file's ELF section without loading it.
#include "resource.h"

#include <elf.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module.h"

namespace ko_win::resources {
namespace {

const char magic[8] = {'K', 'O', 'R', 'S', 'R', 'C', '1', 0};
const size_t header_size = 16;

// The id an argument names, or 0 when it names a string.
uint32_t id_of(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] == '#')
        return static_cast<uint32_t>(std::strtoul(name + 1, nullptr, 10));
    return 0;
}

bool matches(const unsigned char* table, uint32_t id, uint32_t offset, LPCSTR wanted) {
    uint32_t wanted_id = id_of(wanted);
    if (wanted_id)
        return offset == 0 && id == wanted_id;
    return offset != 0 && strcasecmp(reinterpret_cast<const char*>(table + offset), wanted) == 0;
}

} // namespace

const entry* find(const unsigned char* table, size_t size, LPCSTR name, LPCSTR type) {
    if (!table || !name || !type || std::memcmp(table, magic, sizeof magic) != 0)
        return nullptr;
    uint32_t count;
    std::memcpy(&count, table + 8, 4);
    if (size && header_size + size_t(count) * sizeof(entry) > size)
        return nullptr;
    auto entries = reinterpret_cast<const entry*>(table + header_size);
    for (uint32_t i = 0; i < count; ++i) {
        const entry& e = entries[i];
        if (size && (e.data_offset + size_t(e.data_size) > size || e.type_offset >= size ||
                     e.name_offset >= size))
            continue;
        if (matches(table, e.type_id, e.type_offset, type) &&
            matches(table, e.name_id, e.name_offset, name))
            return &e;
    }
    return nullptr;
}

namespace {

// Far more than the resources of any module: its bitmaps, forms and type
// library.
constexpr uint64_t max_file_table = 64u << 20;

// Whether the bytes [offset, offset + size) lie within a file of file_size
// bytes; a sum that would overflow does not.
bool inside(uint64_t offset, uint64_t size, uint64_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

// Exactly size bytes at offset; false when the file ends before.
bool read_at(int fd, uint64_t offset, void* out, size_t size) {
    auto bytes = static_cast<char*>(out);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether the section's name, an offset into the names' section, is the
// table's; a name outside that section is none.
bool is_table_section(int fd, const Elf64_Shdr& names, const Elf64_Shdr& sh) {
    static const char wanted[] = ".ko_rsrc"; // with its NUL
    char name[sizeof wanted];
    return sh.sh_type != SHT_NOBITS && inside(sh.sh_name, sizeof name, names.sh_size) &&
           read_at(fd, names.sh_offset + sh.sh_name, name, sizeof name) &&
           std::memcmp(name, wanted, sizeof name) == 0;
}

} // namespace

// A module file is megabytes: only its ELF header, its section headers, the
// names it looks at and the table itself are read, each checked against the
// file's size first, so that no offset a corrupt file gives leads outside it.
bool read_file_table(int fd, std::string& table) {
    struct stat st;
    Elf64_Ehdr eh;
    if (::fstat(fd, &st) != 0 || !read_at(fd, 0, &eh, sizeof eh))
        return false;
    const uint64_t file_size = static_cast<uint64_t>(st.st_size);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum ||
        !inside(eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr), file_size))
        return false;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!read_at(fd, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return false;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (!inside(names.sh_offset, names.sh_size, file_size))
        return false;
    for (const Elf64_Shdr& sh : sections) {
        if (!is_table_section(fd, names, sh))
            continue;
        if (!inside(sh.sh_offset, sh.sh_size, file_size) || sh.sh_size > max_file_table ||
            sh.sh_size < header_size)
            return false;
        table.resize(static_cast<size_t>(sh.sh_size));
        return read_at(fd, sh.sh_offset, &table[0], table.size());
    }
    return false;
}

} // namespace ko_win::resources

using ko_win::resources::entry;

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    const unsigned char* table = ko_win::loader::resources_of(module);
    const entry* e = ko_win::resources::find(table, 0, name, type);
    if (!e) {
        SetLastError(table ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<entry*>(e));
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    const unsigned char* table = ko_win::loader::resources_of(module);
    if (!table || !resource)
        return nullptr;
    auto e = reinterpret_cast<const entry*>(resource);
    return const_cast<unsigned char*>(table + e->data_offset);
}

LPVOID WINAPI LockResource(HGLOBAL data) {
    return data;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    return resource ? reinterpret_cast<const entry*>(resource)->data_size : 0;
}

BOOL WINAPI FreeResource(HGLOBAL) {
    return FALSE;
}

} // extern "C"
