// Type libraries: loading from a module's TYPELIB resource or a file,
// the ITypeLib and ITypeInfo objects, and registration under
// HKEY_CLASSES_ROOT\TypeLib and \Interface.
#include <elf.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "descriptor.h"
#include "ko_win_standin.h"
#include "registry.h"
#include "resource.h"
#include "typelib_data.h"

namespace {

using ko_win::typelib::library_description;
using ko_win::typelib::type_description;

// Loads a type library from text, either a file or a TYPELIB resource read from a module file's
// resource section on disk, parses it into a library_description and exposes it through
// reference-counted ITypeLib and ITypeInfo objects. Each type_info holds a reference on its
// type_library and reads the description by index, so the library lives at least as long as any
// info taken from it. RegisterTypeLib writes the library's keys under HKEY_CLASSES_ROOT\TypeLib
// and the interface and dispatch types under \Interface, and UnRegisterTypeLib deletes them.
// LoadRegTypeLib looks up a registered path and goes back through LoadTypeLib.
BSTR make_bstr(const std::string& utf8) {
    std::u16string w = ko_win::utf8_to_utf16(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// A new BSTR is made only when the caller passed somewhere to put it; the caller then owns it and
// frees it with SysFreeString, as doc_of does.
void give(BSTR* out, const std::string& text) {
    if (out)
        *out = make_bstr(text);
}

// Supplies IUnknown's counting for a COM interface Base. The count starts at 1, so the creator
// holds the first reference, and the object deletes itself when the count reaches zero; the atomic
// keeps concurrent AddRef and Release calls from losing counts.
template <class Base> class counted : public Base {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        // The local n is returned because after delete this the member can no longer be read.
        if (n == 0)
            delete this;
        return n;
    }
    virtual ~counted() = default;

protected:
    // Accepts IUnknown or the class's own IID and adds a reference for the pointer handed out; any
    // other IID clears the out pointer before failing.
    HRESULT answer(REFIID riid, REFIID own, void** object) {
        if (!object)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != own) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Base*>(this);
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
};

class type_library;

// One type of a library, named by its index into the library's description; the reference it holds
// on lib_ keeps type() valid for the object's whole life.
class type_info final : public counted<ITypeInfo> {
public:
    type_info(type_library* lib, UINT index);
    ~type_info() override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return answer(riid, IID_ITypeInfo, object);
    }
    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attr) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* context,
                                               BSTR* file) override;
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
    // GetTypeAttr allocates the TYPEATTR with new, so it is freed with delete.
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

private:
    // No bounds check here: GetTypeInfo builds a type_info only for an index below types.size().
    const type_description& type() const;
    type_library* lib_;
    UINT index_;
};

// Owns the parsed description. Each GetTypeInfo call makes a new type_info, so two calls for one
// index give two distinct objects.
class type_library final : public counted<ITypeLib> {
public:
    explicit type_library(library_description d) : d_(std::move(d)) {}
    const library_description& data() const { return d_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return answer(riid, IID_ITypeLib, object);
    }
    UINT STDMETHODCALLTYPE GetTypeInfoCount() override {
        return static_cast<UINT>(d_.types.size());
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** info) override {
        if (!info)
            return E_INVALIDARG;
        *info = index < d_.types.size() ? new type_info(this, index) : nullptr;
        return *info ? S_OK : TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (!kind)
            return E_INVALIDARG;
        if (index >= d_.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *kind = d_.types[index].kind;
        return S_OK;
    }
    // A linear search; if two types share a GUID, the first one wins.
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
        if (!info)
            return E_INVALIDARG;
        *info = nullptr;
        for (UINT i = 0; i < d_.types.size(); ++i)
            if (d_.types[i].guid == guid)
                return GetTypeInfo(i, info);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** attr) override {
        if (!attr)
            return E_INVALIDARG;
        *attr = new TLIBATTR{d_.guid, d_.lcid, SYS_WIN32, d_.major, d_.minor, d_.flags};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* context,
                                               BSTR* file) override {
        // Index -1 names the library itself; with 3 types the valid indexes are -1, 0, 1 and 2.
        if (index < -1 || index >= static_cast<INT>(d_.types.size()))
            return TYPE_E_ELEMENTNOTFOUND;
        const std::string& n = index == -1 ? d_.name : d_.types[index].name;
        const std::string& h = index == -1 ? d_.help : d_.types[index].help;
        give(name, n);
        give(doc, h);
        // The description holds no help context or help file, so these come back as zero and null.
        if (context)
            *context = 0;
        if (file)
            *file = nullptr;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }

private:
    library_description d_;
};

type_info::type_info(type_library* lib, UINT index) : lib_(lib), index_(index) {
    lib_->AddRef();
}
type_info::~type_info() {
    lib_->Release();
}
const type_description& type_info::type() const {
    return lib_->data().types[index_];
}

HRESULT type_info::GetTypeAttr(TYPEATTR** attr) {
    if (!attr)
        return E_INVALIDARG;
    // The lcid is taken from the library, since a type description has none of its own.
    const type_description& t = type();
    *attr = new TYPEATTR{
        t.guid,  lib_->data().lcid, t.kind, 0, 0, static_cast<WORD>(t.implements.size()),
        t.flags, t.major,           t.minor};
    return S_OK;
}

HRESULT type_info::GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* context,
                                    BSTR* file) {
    // Only the type's own documentation is known; members have none.
    if (id != MEMBERID_NIL)
        return TYPE_E_ELEMENTNOTFOUND;
    give(name, type().name);
    give(doc, type().help);
    if (context)
        *context = 0;
    if (file)
        *file = nullptr;
    return S_OK;
}

// Succeeds even when both outputs are null; the reference added on the library belongs to the
// caller.
HRESULT type_info::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
    if (lib) {
        *lib = lib_;
        lib_->AddRef();
    }
    if (index)
        *index = index_;
    return S_OK;
}

// Far more than the text of any type library.
constexpr size_t max_library_text = 16u << 20;

// The resource number that ends a path to a module ("<module>/2") and the
// module's path; false when the path ends otherwise. A resource number is
// 16 bits.
bool resource_number(const std::string& path, std::string& module, unsigned& number) {
    // The suffix must be 1 to 5 digits: "app.so/2" gives module "app.so" and number 2, "app.so/"
    // fails as empty, and "app.so/70000" passes the length test but fails the 0xFFFF check.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size() || path.size() - slash > 6 ||
        path.find_first_not_of("0123456789", slash + 1) != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(path.c_str() + slash + 1, nullptr, 10);
    if (value > 0xFFFF)
        return false;
    module = path.substr(0, slash);
    number = static_cast<unsigned>(value);
    return true;
}

// find checked the entry's data offset and size against table.size(), so the substr stays inside
// the table.
HRESULT module_text(int fd, unsigned number, std::string& text) {
    std::string table;
    if (!ko_win::resources::read_file_table(fd, table))
        return TYPE_E_CANTLOADLIBRARY;
    auto base = reinterpret_cast<const unsigned char*>(table.data());
    // The resource is found by number only; the type name "TYPELIB" is matched ignoring letter
    // case.
    auto e = ko_win::resources::find(base, table.size(), MAKEINTRESOURCEA(number), "TYPELIB");
    if (!e)
        return TYPE_E_CANTLOADLIBRARY;
    text = table.substr(e->data_offset, e->data_size);
    return S_OK;
}

// The text of a type library: the TYPELIB resource `number` of a module
// file, or the file itself. Only a regular file is read (a pipe at the path
// would hold the reader for ever), a module only as far as its resources,
// and a text file within max_library_text.
HRESULT library_text(std::string path, std::string& text) {
    // With no "/n" suffix a module yields its TYPELIB resource 1.
    unsigned number = 1;
    int fd = ko_win::open_input_file(path);
    std::string module;
    // The suffix is tried only when the whole path cannot be opened, so an existing file whose
    // name ends in digits is read as given.
    if (fd < 0 && resource_number(path, module, number)) {
        path = module;
        fd = ko_win::open_input_file(path);
    }
    if (fd < 0)
        return TYPE_E_CANTLOADLIBRARY;
    // One open file, looked at and then read: a file put in its place
    // meanwhile is never read.
    char magic[4] = {};
    // A file shorter than four bytes, or not starting with the ELF magic, is read as text.
    const bool elf = ::pread(fd, magic, sizeof magic, 0) == sizeof magic &&
                     std::memcmp(magic, ELFMAG, SELFMAG) == 0;
    HRESULT hr = S_OK;
    if (elf)
        hr = module_text(fd, number, text);
    else if (!ko_win::descriptor::read_whole(fd, max_library_text, text))
        hr = TYPE_E_CANTLOADLIBRARY;
    ::close(fd);
    return hr;
}

// 40 wide characters hold a braced GUID string of 38 characters plus its NUL.
std::string guid_text(REFGUID g) {
    OLECHAR buf[40];
    StringFromGUID2(g, buf, 40);
    return ko_win::utf16_to_utf8(buf);
}

std::string version_text(WORD major, WORD minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

// Lower-case hexadecimal without leading zeros, so 0x409 becomes "409".
std::string lcid_text(LCID lcid) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(lcid));
    return buf;
}

// With help set, the help string is preferred and the name is the fallback; if neither comes back
// the result is an empty string.
std::string doc_of(ITypeLib* lib, INT index, bool help) {
    BSTR name = nullptr, doc = nullptr;
    lib->GetDocumentation(index, &name, &doc, nullptr, nullptr);
    std::string out = ko_win::utf16_to_utf8(help && doc ? std::u16string(doc, SysStringLen(doc))
                                            : name      ? std::u16string(name, SysStringLen(name))
                                                        : u"");
    SysFreeString(name);
    SysFreeString(doc);
    return out;
}

// Only interface and dispatch types are registered. ok &= keeps the loop going after a failure, so
// every interface is still tried.
bool register_interfaces(ITypeLib* lib, const std::string& libid, const std::string& version) {
    bool ok = true;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        ITypeInfo* info = nullptr;
        if (FAILED(lib->GetTypeInfoType(i, &kind)) ||
            (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH) ||
            FAILED(lib->GetTypeInfo(i, &info)))
            continue;
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        std::string key = "HKEY_CLASSES_ROOT\\Interface\\" + guid_text(attr->guid);
        // Automation's marshaller for dispatch and automation-compatible interfaces.
        ok &= ko_win::registry::write_string(key, "", doc_of(lib, static_cast<INT>(i), false)) &&
              ko_win::registry::write_string(key + "\\ProxyStubClsid32", "",
                                             "{00020424-0000-0000-C000-000000000046}") &&
              ko_win::registry::write_string(key + "\\TypeLib", "", libid) &&
              ko_win::registry::write_string(key + "\\TypeLib", "Version", version);
        info->ReleaseTypeAttr(attr);
        info->Release();
    }
    return ok;
}

} // namespace

extern "C" {

HRESULT WINAPI LoadTypeLib(LPCOLESTR path, ITypeLib** lib) {
    if (!path || !lib)
        return E_INVALIDARG;
    *lib = nullptr;
    // Backslashes become slashes so Windows-style paths open here and resource_number's search for
    // '/' finds the resource suffix.
    std::string native = ko_win::utf16_to_utf8(path);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    std::string text, error;
    HRESULT hr = library_text(native, text);
    if (FAILED(hr))
        return hr;
    library_description d;
    // Any parse failure maps to TYPE_E_INVDATAREAD.
    if (!ko_win::typelib::parse(text, d, error))
        return TYPE_E_INVDATAREAD;
    *lib = new type_library(std::move(d));
    return S_OK;
}

HRESULT WINAPI RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir) {
    if (!lib || !full_path)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    std::string libid = guid_text(attr->guid);
    std::string version = version_text(attr->wMajorVerNum, attr->wMinorVerNum);
    std::string key = "HKEY_CLASSES_ROOT\\TypeLib\\" + libid + "\\" + version;
    // The && chain stops at the first failed write, so the later keys and the interfaces are not
    // written, yet attr is still released below.
    bool ok =
        ko_win::registry::write_string(key, "", doc_of(lib, -1, true)) &&
        ko_win::registry::write_string(key + "\\FLAGS", "", std::to_string(attr->wLibFlags)) &&
        ko_win::registry::write_string(key + "\\" + lcid_text(attr->lcid) + "\\win32", "",
                                       ko_win::utf16_to_utf8(full_path)) &&
        ko_win::registry::write_string(key + "\\HELPDIR", "",
                                       help_dir ? ko_win::utf16_to_utf8(help_dir) : "") &&
        register_interfaces(lib, libid, version);
    lib->ReleaseTLibAttr(attr);
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

// The lcid and syskind are not used. One version key is removed, the whole libid key once no
// versions remain under it, and every Interface key whose TypeLib value names this libid, with
// both sides compared through fold.
HRESULT WINAPI UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND) {
    std::string id = guid_text(libid);
    std::string root = "HKEY_CLASSES_ROOT\\TypeLib\\" + id;
    if (!ko_win::registry::delete_tree(root + "\\" + version_text(major, minor)))
        return TYPE_E_REGISTRYACCESS;
    if (ko_win::registry::subkey_names(root).empty())
        ko_win::registry::delete_tree(root);
    for (auto& iid : ko_win::registry::subkey_names("HKEY_CLASSES_ROOT\\Interface")) {
        std::string key = "HKEY_CLASSES_ROOT\\Interface\\" + iid, owner;
        if (ko_win::registry::read_string(key + "\\TypeLib", "", owner) &&
            ko_win::registry::fold(owner) == ko_win::registry::fold(id))
            ko_win::registry::delete_tree(key);
    }
    return S_OK;
}

// The registered version of the same major number with the highest minor
// number not below the one asked for.
HRESULT WINAPI LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib) {
    if (!lib)
        return E_INVALIDARG;
    *lib = nullptr;
    std::string root = "HKEY_CLASSES_ROOT\\TypeLib\\" + guid_text(libid);
    // -1 means no match yet; with 1.0, 1.3 and 2.0 registered and 1.1 asked for, best becomes 3
    // and key "1.3" is used.
    int best = -1;
    for (auto& v : ko_win::registry::subkey_names(root)) {
        unsigned a = 0, b = 0;
        if (std::sscanf(v.c_str(), "%u.%u", &a, &b) == 2 && a == major && b >= minor &&
            static_cast<int>(b) > best)
            best = static_cast<int>(b);
    }
    std::string path;
    std::string key = root + "\\" + version_text(major, static_cast<WORD>(best)) + "\\";
    // The asked lcid is tried first, then lcid 0.
    if (best < 0 || (!ko_win::registry::read_string(key + lcid_text(lcid) + "\\win32", "", path) &&
                     !ko_win::registry::read_string(key + "0\\win32", "", path)))
        return TYPE_E_LIBNOTREGISTERED;
    // The registered path goes through LoadTypeLib again, so a "module/n" path also works here.
    return LoadTypeLib(ko_win::utf8_to_utf16(path).c_str(), lib);
}

} // extern "C"
