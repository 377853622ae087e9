// The loader: modules are shared objects opened with dlopen. A module built
// with ko_win_module reports itself from its constructor; the loader then
// calls its DllEntryPoint with DLL_PROCESS_ATTACH, after dlopen has made
// the module's static objects when LoadLibraryA loads it, as the platform's
// loader does. DLL_PROCESS_DETACH comes when the last LoadLibraryA
// reference is freed, or at unload or process exit, before the module's
// static objects go. A module handle is the loader's record of the module.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "descriptor.h"
#include "ko_win_loader.h"
#include "ko_win_standin.h"
#include "module.h"

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

struct HINSTANCE__ {
    const ko_win_module_info* info = nullptr; // null: a plain shared object or the program
    void* link_map = nullptr;                 // identity of the shared object
    void* handle = nullptr;                   // dlopen handle, opened lazily for static modules
    std::string path;                         // UTF-8
    int loads = 0;                            // LoadLibraryA references
    bool attached = false;
    bool hooked = false;
    bool program = false;
    bool static_load = false; // linked into the program, not loaded by LoadLibraryA
};

namespace {

using record = HINSTANCE__;

// The loader lock: held while entry functions run, as on the platform.
struct loader_state {
    std::recursive_mutex mutex;
    std::vector<record*> records;
};
// Never destroyed: modules detach from exit handlers after ours have run.
loader_state& state() {
    static auto* s = new loader_state;
    return *s;
}
thread_local int g_loading = 0;
thread_local std::vector<record*>* g_pending = nullptr;

std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

record* find_by_link_map(void* lm) {
    for (record* r : state().records)
        if (r->link_map == lm)
            return r;
    return nullptr;
}

bool known(record* r) {
    auto& v = state().records;
    return std::find(v.begin(), v.end(), r) != v.end();
}

void forget(record* r) {
    auto& v = state().records;
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
    delete r;
}

void* link_map_of_handle(void* handle) {
    struct link_map* lm = nullptr;
    dlinfo(handle, RTLD_DI_LINKMAP, &lm);
    return lm;
}

bool attach(record* r, LPVOID reserved) {
    if (r->attached || !r->info)
        return true;
    if (!r->hooked) {
        r->info->hook_unload(r->info);
        r->hooked = true;
    }
    r->attached = true;
    return r->info->entry(r, DLL_PROCESS_ATTACH, reserved) != 0;
}

void detach(record* r, LPVOID reserved) {
    if (!r->attached)
        return;
    r->attached = false;
    r->info->entry(r, DLL_PROCESS_DETACH, reserved);
}

record* program_record() {
    for (record* r : state().records)
        if (r->program)
            return r;
    auto r = new record;
    r->program = true;
    r->handle = dlopen(nullptr, RTLD_LAZY);
    r->link_map = link_map_of_handle(r->handle);
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    r->path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    state().records.push_back(r);
    return r;
}

record* resolve(HMODULE module) {
    if (!module)
        return program_record();
    return known(module) ? module : nullptr;
}

void* dl_handle(record* r) {
    if (!r->handle)
        r->handle = dlopen(r->path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return r->handle;
}

// Attaches what this LoadLibraryA call brought in, dependencies first.
bool attach_loaded(record* target, std::vector<record*>& pending) {
    bool target_ok = true;
    for (record* r : pending)
        if (known(r) && !attach(r, nullptr) && r == target)
            target_ok = false;
    if (target_ok && known(target))
        target_ok = attach(target, nullptr); // a module loaded again after its detach
    return target_ok;
}

// A path to a file is loaded only when a regular file bears it: the
// system's loader would wait on a pipe for ever and read a device without
// end. A bare name is the loader's to look for in its own folders. The
// error a path that cannot be loaded gives, as the platform's loader gives
// it: nothing there is ERROR_MOD_NOT_FOUND, a file that may not be read or
// a folder ERROR_ACCESS_DENIED, a pipe or a device ERROR_BAD_FORMAT, a file
// that is no shared object ERROR_BAD_EXE_FORMAT; ERROR_SUCCESS for a path
// that can be loaded.
DWORD loadable_file(const std::string& native) {
    if (native.find('/') == std::string::npos)
        return ERROR_SUCCESS;
    struct stat st;
    const int fd = ko_win::descriptor::open_regular_file(native, O_RDONLY | O_NOCTTY, st);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return ERROR_ACCESS_DENIED;
        if (errno == EINVAL)
            return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED
                                                                           : ERROR_BAD_FORMAT;
        return ERROR_MOD_NOT_FOUND;
    }
    char magic[SELFMAG] = {};
    const bool shared_object =
        ::pread(fd, magic, SELFMAG, 0) == SELFMAG && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
    ::close(fd);
    return shared_object ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
}

} // namespace

namespace ko_win::loader {
const unsigned char* resources_of(HMODULE module) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    record* r = resolve(module);
    return r && r->info ? r->info->resources : nullptr;
}
} // namespace ko_win::loader

extern "C" {

void ko_win_module_loaded(const ko_win_module_info* info) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    Dl_info dl;
    struct link_map* lm = nullptr;
    if (!dladdr1(info->anchor, &dl, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP))
        return;
    record* r = find_by_link_map(lm);
    if (!r) {
        r = new record;
        r->link_map = lm;
        r->path = absolute(dl.dli_fname ? dl.dli_fname : "");
        state().records.push_back(r);
    }
    r->info = info;
    if (g_loading > 0 && g_pending) {
        g_pending->push_back(r);
    } else {
        r->static_load = true; // linked into the program
        attach(r, reinterpret_cast<LPVOID>(1));
    }
}

void ko_win_module_unloading(const ko_win_module_info* info) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    for (record* r : state().records)
        if (r->info == info) {
            detach(r, nullptr);
            forget(r);
            return;
        }
}

HMODULE WINAPI LoadLibraryA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string native = ko_win::native_path(path);
    if (const DWORD error = loadable_file(native); error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    std::vector<record*> pending;
    std::vector<record*>* outer = g_pending;
    g_pending = &pending;
    ++g_loading;
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    --g_loading;
    g_pending = outer;
    if (!handle) {
        for (record* r : pending)
            if (known(r) && !r->attached)
                forget(r);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* lm = link_map_of_handle(handle);
    record* r = find_by_link_map(lm);
    if (!r) {
        r = new record;
        r->link_map = lm;
        state().records.push_back(r);
    }
    if (r->path.empty() || r->loads == 0)
        r->path = absolute(native.find('/') == std::string::npos ? r->path : native);
    if (r->path.empty())
        r->path = static_cast<struct link_map*>(lm)->l_name;
    if (!r->handle)
        r->handle = handle;
    ++r->loads;
    if (!attach_loaded(r, pending)) {
        FreeLibrary(r);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return r;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    if (!module || !known(module) || module->loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    record* r = module;
    void* handle = r->handle;
    if (--r->loads == 0 && !r->static_load) {
        detach(r, nullptr);
        if (!r->info)
            forget(r); // a plain shared object keeps no record
        else
            r->handle = nullptr;
    }
    dlclose(handle); // an unload forgets the module's record from its exit handler
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    record* r = resolve(module);
    if (!r || !name || IS_INTRESOURCE(name)) {
        SetLastError(r ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* handle = dl_handle(r);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    // Only the module's own exports count, not those of the libraries it uses.
    Dl_info dl;
    struct link_map* lm = nullptr;
    if (symbol && (!dladdr1(symbol, &dl, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP) ||
                   lm != r->link_map))
        symbol = nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    if (!name)
        return program_record();
    std::string wanted = ko_win::native_path(name);
    bool bare = wanted.find('/') == std::string::npos;
    for (record* r : state().records) {
        std::string candidate = bare ? r->path.substr(r->path.rfind('/') + 1) : r->path;
        if (!r->program && strcasecmp(candidate.c_str(), wanted.c_str()) == 0)
            return r;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(state().mutex);
        record* r = resolve(module);
        if (!r) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = ko_win::ansi_path(r->path);
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE module) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    // The stand-in sends no thread notices; the call only checks its handle.
    return resolve(module) ? TRUE : FALSE;
}

} // extern "C"
