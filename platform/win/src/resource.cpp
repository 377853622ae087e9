// Resources of modules: found in the loaded module's table, or read from a
// module file's ELF section without loading it.
#include "resource.h"

#include <elf.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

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

bool file_table(const std::string& file, std::string& table) {
    Elf64_Ehdr eh;
    if (file.size() < sizeof eh)
        return false;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum ||
        eh.e_shoff + size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > file.size())
        return false;
    auto section = [&](size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        return sh;
    };
    Elf64_Shdr names = section(eh.e_shstrndx);
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh = section(i);
        if (names.sh_offset + sh.sh_name >= file.size() || sh.sh_type == SHT_NOBITS)
            continue;
        const char* name = file.c_str() + names.sh_offset + sh.sh_name;
        if (std::strcmp(name, ".ko_rsrc") == 0 && sh.sh_offset + sh.sh_size <= file.size()) {
            table = file.substr(sh.sh_offset, sh.sh_size);
            return table.size() >= header_size;
        }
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
