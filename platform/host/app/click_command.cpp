// ko_host click --document <doc.json> [--script <actions.json>] [--save <out.json>]
//
// The host's own road to the system: the toolbar is created by its ProgID
// through the registry (where ko_host register put it), its items are read
// into the host's item objects, each item's command is created by its ProgID
// and asked for caption, category and bitmap, handed the application
// (OnCreate) and clicked (OnClick). The dialog that the click opens is
// played by the user script (user_script.h). The document is saved only to
// --save, and only after a click that ran to its end with every build it ran
// built: a click that ran a build that failed ends 1, as ko_host build does.
#include <filesystem>
#include <iostream>
#include <utility>

#include "app_support.h"
#include "build_report.h"
#include "esri_com/esrisystemui_tlb.h"
#include "ko_host_standin.h"
#include "user_script.h"

using namespace Esriframework_tlb;
using namespace Esrisystemui_tlb;

namespace ko_host_app {
namespace {

const char16_t toolbar_prog_id[] = u"vyt_selvor.ko_selvor_tool_bar";

struct click_options {
    std::string document;
    std::string script;
    std::string save;
};

// A step of the click that fails; the message says what failed. What each
// build of the click did is told as it ends (user_player).
class click_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure of a call, with the error information the thread holds.
std::string failure_text(HRESULT hr) {
    std::string text = "failed (" + hex(hr) + ")";
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR source = nullptr, description = nullptr;
        info->GetSource(&source);
        info->GetDescription(&description);
        info->Release();
        text += ": " + take_utf8(source) + ": " + take_utf8(description);
    }
    return text;
}

void check(HRESULT hr, const std::string& what) {
    if (FAILED(hr))
        throw click_failure(what + " " + failure_text(hr));
}

template <class T> TComInterface<T> create(const std::u16string& prog_id, const IID& iid) {
    const std::string name = ko_win::utf16_to_utf8(prog_id);
    CLSID clsid{};
    ko_win::clear_file_refusal();
    if (FAILED(CLSIDFromProgID(prog_id.c_str(), &clsid))) {
        // A registry that cannot be read is no reason to register again.
        if (const std::string refusal = ko_win::file_refusal(); !refusal.empty())
            throw click_failure(name + " cannot be looked up: " + refusal);
        throw click_failure(name + " is not registered in " + ko_win::registry_file() +
                            " (ko_host register <library>)");
    }
    TComInterface<T> object;
    check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                           reinterpret_cast<void**>(&object)),
          "creating " + name);
    return object;
}

std::string text_property(HRESULT (STDMETHODCALLTYPE ICommand::*get)(BSTR*), ICommand* command,
                          const char* name) {
    BSTR text = nullptr;
    check((command->*get)(&text), std::string("ICommand::get_") + name);
    return take_utf8(text);
}

// What the host shows of a command before it is clicked.
void describe(ICommand* command) {
    const std::string caption = text_property(&ICommand::get_Caption, command, "Caption");
    const std::string category = text_property(&ICommand::get_Category, command, "Category");
    OLE_HANDLE handle = 0;
    check(command->get_Bitmap(&handle), "ICommand::get_Bitmap");
    BITMAP bitmap{};
    const bool has_bitmap =
        GetObject(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof bitmap, &bitmap);
    std::cout << "command \"" << caption << "\" in category \"" << category << "\", "
              << (has_bitmap ? std::to_string(bitmap.bmWidth) + " x " +
                                   std::to_string(bitmap.bmHeight) + " bitmap"
                             : std::string("no bitmap"))
              << std::endl;
}

void click(ICommand* command, IApplication* application, const std::vector<user_step>& steps) {
    check(command->OnCreate(application), "ICommand::OnCreate");
    user_player player(steps, application);
    const HRESULT hr = command->OnClick();
    check(hr, "ICommand::OnClick");
    player.finish();
    if (player.refused())
        throw script_error(player.failure());
    if (player.failed())
        throw click_failure(player.failure());
    if (!player.failed_build().empty())
        throw click_failure(player.failed_build() + " ran a build that failed, as told above");
}

// Creates the toolbar and clicks every command it holds.
void click_toolbar(IApplication* application, const std::vector<user_step>& steps) {
    TComInterface<IToolBarDef> toolbar = create<IToolBarDef>(toolbar_prog_id, IID_IToolBarDef);
    BSTR caption = nullptr;
    check(toolbar->get_Caption(&caption), "IToolBarDef::get_Caption");
    LONG count = 0;
    check(toolbar->get_ItemCount(&count), "IToolBarDef::get_ItemCount");
    std::cout << "toolbar \"" << take_utf8(caption) << "\": " << count << " item(s)" << std::endl;
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IItemDef> item = ko_host::new_item_def();
        check(toolbar->GetItemInfo(i, item), "IToolBarDef::GetItemInfo");
        const ko_host::item_values values = ko_host::item_def_values(item);
        std::cout << "item " << i << ": " << values.id << (values.group ? " (starts a group)" : "")
                  << std::endl;
        TComInterface<ICommand> command =
            create<ICommand>(ko_win::utf8_to_utf16(values.id), IID_ICommand);
        describe(command);
        click(command, application, steps);
    }
}

// The library of the toolbar class, as the registry names it, asked whether
// it may be unloaded now: every object of the click must be gone.
void check_released() {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(toolbar_prog_id, &clsid)))
        return;
    OLECHAR text[40];
    StringFromGUID2(clsid, text, 40);
    const std::string key = "CLSID\\" + ko_win::utf16_to_utf8(text) + "\\InprocServer32";
    char path[MAX_PATH] = {};
    LONG size = sizeof path;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), path, &size) != ERROR_SUCCESS)
        return;
    HMODULE module = LoadLibraryA(path);
    auto can_unload = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(module ? GetProcAddress(module, "DllCanUnloadNow") : nullptr));
    const HRESULT hr = can_unload ? can_unload() : S_OK;
    if (module)
        FreeLibrary(module);
    if (hr != S_OK)
        throw click_failure("objects of the library are still alive after the click");
    std::cout << "every object of the click released" << std::endl;
}

click_options parse(const arguments& args) {
    click_options o;
    for (size_t i = 0; i < args.size(); i += 2) {
        std::string* value = args[i] == "--document" ? &o.document
                             : args[i] == "--script" ? &o.script
                             : args[i] == "--save"   ? &o.save
                                                     : nullptr;
        if (!value)
            throw script_error("unexpected argument " + args[i]);
        // An empty value would silently mean no script or no save.
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw script_error(args[i] + " needs a value");
        if (!value->empty())
            throw script_error(args[i] + " is given twice");
        *value = args[i + 1];
    }
    if (o.document.empty())
        throw script_error("--document is needed");
    std::error_code error;
    if (!o.save.empty() && std::filesystem::equivalent(o.document, o.save, error))
        throw script_error("--save names the document itself; the input is never replaced");
    return o;
}

// The click itself; every object of it is gone when it returns.
int play_click(const click_options& options) {
    std::vector<user_step> steps;
    try {
        refuse_control_characters(options.document, "--document");
        refuse_control_characters(options.script, "--script");
        refuse_control_characters(options.save, "--save");
        steps = options.script.empty() ? default_user_script() : read_user_script(options.script);
        if (!options.save.empty())
            check_save_path(options.save);
        // By its full path: the host's workspaces then have full paths, as
        // the dialog's default folders expect.
        TComInterface<IApplication> application =
            ko_host::open_document(std::filesystem::absolute(options.document).string());
        click_toolbar(application, steps);
        check_released();
        if (!options.save.empty()) {
            save_unless_interrupted(application, options.save);
            std::cout << "document saved to " << options.save << std::endl;
        }
        return 0;
    } catch (const script_error& e) {
        std::cerr << "ko_host click: " << e.what() << "\n";
        return 2;
    } catch (const path_error& e) {
        std::cerr << "ko_host click: " << e.what() << "\n";
        return 2;
    } catch (const click_failure& e) {
        std::cerr << "ko_host click: " << e.what() << "\n";
        if (!options.save.empty())
            std::cerr << "ko_host click: the document is not saved\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "ko_host click: " << e.what() << "\n";
        return 1;
    }
}

} // namespace

int run_click(const arguments& args) {
    click_options options;
    try {
        options = parse(args);
    } catch (const script_error& e) {
        return usage_error(command_named("click"), e.what());
    }
    return play_click(options);
}

} // namespace ko_host_app
