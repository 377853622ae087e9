// The shapefile workspace factory and its workspaces: a folder of shapefiles.
#include <filesystem>
#include <string_view>

#include "esri_com/esridatasourcesfile_tlb.h"
#include "feature_class.h"
#include "host_classes.h"
#include "ko_win_standin.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrisystem_tlb;

namespace ko_host {
namespace {

// The class name of a file name: without ".shp" (letter case ignored), taken
// off once, so that "relief.shp.shp" is the class "relief.shp" of that very
// file. A name with nothing before its extension, a folder or a character
// that the platform does not allow in file names ('?' among them, which
// stands for what a code page could not hold) is refused.
bool class_base(BSTR name, std::string& base) {
    std::u16string text = bstr_text(name);
    // Only the last four characters are compared, and at most once, so "Roads.SHP" gives "Roads".
    // A name that is just ".shp" shrinks to empty and is refused by the final emptiness test.
    if (text.size() >= 4 && same_name(text.substr(text.size() - 4), u".shp"))
        text.resize(text.size() - 4);
    // Characters are checked after the extension is removed, so "a?b.shp" is refused. Any control
    // character below 32 is refused as well.
    for (char16_t c : text)
        if (c < 32 || std::u16string_view(u"/\\:<>\"|?*").find(c) != std::u16string_view::npos)
            return false;
    // base is written only after every character passes, so a name refused for a character leaves
    // the caller's string untouched.
    base = ko_win::utf16_to_utf8(text);
    return !base.empty();
}

// One workspace is one folder. Each class name is resolved to the path folder_ + "/" + base,
// without extension, and handed to feature_class_obj together with this workspace.
class workspace_obj final : public IWorkspace,
                            public IFeatureWorkspace,
                            public IDataset,
                            public host_object {
public:
    // folder_ comes from open_folder with its trailing '/' removed, so the single "/" joined
    // before a class name gives one separator.
    explicit workspace_obj(std::string folder) : folder_(std::move(folder)) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_PathName(BSTR* path) override { return get_text(path, folder_); }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        // The trailing separators are already stripped, so "/data/maps" names the workspace "maps"
        // rather than an empty name.
        return get_text(name, std::filesystem::path(folder_).filename().string());
    }
    HRESULT STDMETHODCALLTYPE get_Workspace(IWorkspace** workspace) override {
        // Returns this same object as IWorkspace, through its own find_interface.
        return query(IID_IWorkspace, reinterpret_cast<void**>(workspace));
    }
    HRESULT STDMETHODCALLTYPE CreateFeatureClass(BSTR name, IFields* fields, IUID*, IUID*,
                                                 esriFeatureType feature_type, BSTR shape_field,
                                                 BSTR, IFeatureClass** feature_class) override {
        // The output is cleared before any check, so every failure below leaves the caller with
        // null.
        if (!feature_class)
            return E_POINTER;
        *feature_class = nullptr;
        // The interruption check comes before the name is parsed or any file is touched.
        if (HRESULT hr = check_interruption(); FAILED(hr))
            return hr;
        std::string base;
        if (!class_base(name, base))
            return fail(E_INVALIDARG, "a shapefile name with a name before its extension, "
                                      "without folders or characters that file names do not "
                                      "allow, is needed");
        // The class-extension UIDs and the last BSTR are ignored. Only the feature type and the
        // shape field name reach the class.
        if (feature_type != esriFTSimple)
            return fail(E_INVALIDARG, "shapefiles hold simple features only");
        return feature_class_obj::create(this, folder_ + "/" + base, fields, bstr_text(shape_field),
                                         feature_class);
    }
    HRESULT STDMETHODCALLTYPE OpenFeatureClass(BSTR name, IFeatureClass** feature_class) override {
        if (!feature_class)
            return E_POINTER;
        *feature_class = nullptr;
        if (HRESULT hr = check_interruption(); FAILED(hr))
            return hr;
        std::string base;
        if (!class_base(name, base))
            return fail(E_INVALIDARG, "a shapefile name with a name before its extension, "
                                      "without folders, is needed");
        // Unlike CreateFeatureClass, no feature type is checked here. The base path is handed to
        // feature_class_obj::open as it is.
        return feature_class_obj::open(this, folder_ + "/" + base, feature_class);
    }

protected:
    void* find_interface(REFIID riid) override {
        // IUnknown answers with the IWorkspace pointer, so every query for IUnknown yields one
        // identity.
        if (is_one_of<IUnknown, IWorkspace>(riid))
            return static_cast<IWorkspace*>(this);
        if (is_one_of<IFeatureWorkspace>(riid))
            return static_cast<IFeatureWorkspace*>(this);
        if (is_one_of<IDataset>(riid))
            return static_cast<IDataset*>(this);
        return nullptr;
    }

private:
    std::string folder_;
};

// Holds no state. Open and OpenFromFile both end in open_folder, differing only in where the path
// comes from.
class factory_obj final : public IWorkspaceFactory, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE Open(IPropertySet* properties, OLE_HANDLE,
                                   IWorkspace** workspace) override {
        if (!workspace)
            return E_POINTER;
        *workspace = nullptr;
        if (!properties)
            return fail(E_INVALIDARG, "the property DATABASE names the folder");
        variant_value database, text;
        // The key string is allocated just for this call and freed before the result is examined.
        BSTR key = SysAllocString(u"DATABASE");
        HRESULT hr = properties->GetProperty(key, &database.v);
        SysFreeString(key);
        // A DATABASE value of another VARIANT type is converted to a BSTR. A missing property, or
        // one that cannot convert, gives the same E_INVALIDARG.
        if (FAILED(hr) || FAILED(VariantChangeType(&text.v, &database.v, 0, VT_BSTR)))
            return fail(E_INVALIDARG, "the property DATABASE names the folder");
        return open_folder(text.v.bstrVal, workspace);
    }
    HRESULT STDMETHODCALLTYPE OpenFromFile(BSTR path, OLE_HANDLE, IWorkspace** workspace) override {
        if (!workspace)
            return E_POINTER;
        *workspace = nullptr;
        return open_folder(path, workspace);
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IWorkspaceFactory>(riid))
            return static_cast<IWorkspaceFactory*>(this);
        return nullptr;
    }

private:
    // A folder path without its final separators; the folder must exist.
    // One that could not be made (for an output) is told with why.
    static HRESULT open_folder(BSTR path, IWorkspace** workspace) {
        std::string folder = bstr_path(path);
        // Trailing '/' are trimmed but a lone "/" is kept, so "/data/maps//" becomes "/data/maps"
        // and "/" stays "/".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        std::error_code ec;
        // The error_code overload does not throw, so a missing path, an unreadable path or a
        // regular file all fall into this E_FAIL.
        if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
            // An empty path gets no reason appended; otherwise folder_refusal's text is added
            // after a colon when it is not empty.
            const std::string why = folder.empty() ? "" : ko_win::folder_refusal(folder);
            return fail(E_FAIL, "no folder " + folder + (why.empty() ? "" : ": " + why));
        }
        return hand_out(new workspace_obj(folder), IID_IWorkspace,
                        reinterpret_cast<void**>(workspace));
    }
};

} // namespace

HRESULT create_shapefile_workspace_factory(REFIID riid, void** object) {
    // Creates the factory and answers the query for riid through factory_obj's find_interface.
    return create_object<factory_obj>(riid, object);
}

} // namespace ko_host
