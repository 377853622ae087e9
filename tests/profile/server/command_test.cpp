// The command through COM: its properties, its bitmap, the application it
// keeps and the click with the error information of a failed dialog.
#include "server_fixture.h"

#include <stdexcept>
#include <vector>

#include "esri_com/esriframework_tlb.h"
#include "ko_host_standin.h"
#include "ko_vcl_standin.h"
#include "support/host_environment.h"
#include "support/message_boxes.h"

using namespace Esriframework_tlb;
using namespace Esrisystemui_tlb;
using namespace Vyt_selvor_tlb;

namespace ko_server_test {
namespace {

// AddGlobalTestEnvironment takes ownership of the host environment and sets it up before the first
// test of the program. The pointer is kept only so that registration runs during static
// initialisation.
const auto* environment = ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);

// Reads the current reference count without changing it. AddRef raises the count and Release
// returns the count after its own decrement, which is the count from before. For example, 3 goes
// to 4 and Release reports 3. The result is only as true as the object's own Release.
ULONG references(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Opens the sample document again on every call, from a path built on KO_SAMPLE_DIR. The caller
// holds the returned reference.
TComInterface<IApplication> sample_application() {
    return ko_host::open_document(std::string(KO_SAMPLE_DIR) + "/document.json");
}

using command_test = server_test;

// A hook that breaks the rules: its QueryInterface throws.
class throwing_hook : public dispatch_stub {
public:
    // Throwing out of QueryInterface, instead of returning an HRESULT, tests whether OnCreate
    // contains an exception that its conversion of the hook raises.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override {
        throw std::runtime_error("broken hook");
    }
    // The hook lives on the stack, so its counts are constants and no Release can delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

TEST_F(command_test, PropertiesAsTheHostReadsThem) {
    TComInterface<ICommand> command = new_command();
    // Seven is neither VARIANT_TRUE nor VARIANT_FALSE, so the result shows whether the getter
    // wrote at all.
    VARIANT_BOOL flag = 7;
    EXPECT_EQ(S_OK, command->get_Enabled(&flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    flag = 7;
    EXPECT_EQ(S_OK, command->get_Checked(&flag));
    // get_Checked reports success but leaves its out value as it was.
    EXPECT_EQ(7, flag);
    using getter = HRESULT (STDMETHODCALLTYPE ICommand::*)(BSTR*);
    // Member pointers run the same check over the four string getters: each succeeds and hands
    // back a null BSTR.
    for (getter g : {&ICommand::get_Name, &ICommand::get_Tooltip, &ICommand::get_Message,
                     &ICommand::get_HelpFile}) {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, (command.get()->*g)(&text));
        EXPECT_EQ(nullptr, text);
    }
    LONG context = 12345;
    // The help context is also left untouched, so the preset 12345 survives.
    EXPECT_EQ(S_OK, command->get_HelpContextID(&context));
    EXPECT_EQ(12345, context);

    BSTR caption = nullptr, category = nullptr;
    ASSERT_EQ(S_OK, command->get_Caption(&caption));
    ASSERT_EQ(S_OK, command->get_Category(&category));
    // The caption and the category must be separate strings because each is freed on its own
    // below. One shared BSTR would be freed twice.
    EXPECT_NE(caption, category);
    // SysStringLen gives the length in characters, so the u16string covers exactly the BSTR's
    // text.
    EXPECT_EQ(u"Построение профиля", std::u16string(caption, SysStringLen(caption)));
    EXPECT_EQ(u"Построение профиля", std::u16string(category, SysStringLen(category)));
    SysFreeString(caption);
    SysFreeString(category);

    // Out values the command writes need somewhere to write them.
    EXPECT_EQ(E_POINTER, command->get_Enabled(nullptr));
    EXPECT_EQ(E_POINTER, command->get_Caption(nullptr));
    EXPECT_EQ(E_POINTER, command->get_Category(nullptr));
    EXPECT_EQ(E_POINTER, command->get_Bitmap(nullptr));
}

TEST_F(command_test, BitmapIsTheSectionMarkOnYellow) {
    TComInterface<ICommand> command = new_command();
    OLE_HANDLE first = 0, second = 0;
    ASSERT_EQ(S_OK, command->get_Bitmap(&first));
    ASSERT_EQ(S_OK, command->get_Bitmap(&second));
    EXPECT_NE(0u, first);
    // Repeated calls return one cached handle, which the caller does not own.
    EXPECT_EQ(first, second);
    // The OLE_HANDLE is an integer, so it is widened through UINT_PTR before it becomes an
    // HBITMAP.
    auto handle = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(first));
    BITMAP bm{};
    ASSERT_NE(0, GetObject(handle, sizeof bm, &bm));
    EXPECT_EQ(16, bm.bmWidth);
    EXPECT_EQ(16, bm.bmHeight);
    std::vector<BYTE> bits(16 * 16 * 4);
    // A 16 by 16 bitmap at 4 bytes per pixel is 1024 bytes. A full copy of 1024 therefore also
    // shows the bitmap is 32-bit.
    ASSERT_EQ(1024, GetBitmapBits(handle, 1024, bits.data()));
    auto black = [&](int x, int y) {
        // Pixels are stored row by row, with blue, green and red first. Pixel (3,3) sits at offset
        // (3*16+3)*4 = 204.
        const BYTE* p = &bits[(y * 16 + x) * 4];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    auto yellow = [&](int x, int y) {
        const BYTE* p = &bits[(y * 16 + x) * 4];
        return p[0] == 0 && p[1] == 255 && p[2] == 255;
    };
    int strokes = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Every pixel must be exactly one of the two colours, with no blended edges.
            EXPECT_TRUE(black(x, y) || yellow(x, y)) << x << "," << y;
            strokes += black(x, y);
        }
    // Two letters A of 16 pixels, a dash of 2 and an underline of 14.
    EXPECT_EQ(48, strokes);
    EXPECT_TRUE(yellow(0, 0) && yellow(15, 0) && yellow(0, 15) && yellow(15, 15));
    EXPECT_TRUE(black(3, 3) && black(12, 3)) << "the tops of the two letters";
    // Row 12 from x=1 to x=14 gives the 14 underline pixels counted above.
    for (int x = 1; x < 15; ++x)
        EXPECT_TRUE(black(x, 12)) << "underline at " << x;

    // The handle goes with the command.
    command.Reset();
    // GetObject fails once the command is released, so the bitmap is deleted with the command. A
    // host must not keep the handle longer.
    EXPECT_EQ(0, GetObject(handle, sizeof bm, &bm));
}

TEST_F(command_test, OnCreateKeepsOneApplicationAndOnClickHandsItOn) {
    TComInterface<IApplication> first = sample_application(), second = sample_application();
    // Baseline counts are taken before the command touches either application.
    const ULONG first_refs = references(first), second_refs = references(second);
    TComInterface<ICommand> command = new_command();

    std::vector<ULONG> during_click;
    // Stands in for the user at each modal dialog. It records the first application's count and
    // then closes the box, so every click leaves one entry.
    ko_vcl::scoped_modal_handler user([&](TCustomForm* form) {
        during_click.push_back(references(first));
        ko_vcl::close_box(form);
    });
    // Even with no application the click still opens the dialog and adds an entry.
    EXPECT_EQ(S_OK, command->OnClick()) << "before OnCreate, with no application";
    EXPECT_EQ(S_OK, command->OnCreate(first));
    EXPECT_EQ(first_refs + 1, references(first));
    EXPECT_EQ(S_OK, command->OnClick());
    ASSERT_EQ(2u, during_click.size());
    // The click takes a reference of its own on top of the one OnCreate holds, shown as more than
    // baseline plus one.
    EXPECT_GT(during_click[1], first_refs + 1) << "a reference of its own during the click";

    EXPECT_EQ(S_OK, command->OnCreate(second));
    // A second OnCreate releases the first application before holding the new one.
    EXPECT_EQ(first_refs, references(first));
    EXPECT_EQ(second_refs + 1, references(second));
    // A hook that is no application leaves the command without one, quietly.
    ko_test::message_boxes boxes;
    TComInterface<IDispatch> not_an_application;
    ASSERT_EQ(S_OK, command->QueryInterface(IID_IConnectionPointContainer,
                                            reinterpret_cast<void**>(&not_an_application)));
    // The command's own container pointer is handed over as the hook. The command drops the second
    // application and keeps none, still returning S_OK.
    EXPECT_EQ(S_OK, command->OnCreate(reinterpret_cast<IDispatch*>(not_an_application.get())));
    EXPECT_EQ(second_refs, references(second));
    // Nor does a hook whose conversion throws.
    EXPECT_EQ(S_OK, command->OnCreate(second));
    throwing_hook broken;
    EXPECT_EQ(S_OK, command->OnCreate(&broken));
    EXPECT_EQ(second_refs, references(second));
    // Neither rejected hook showed a message box to the user.
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(S_OK, command->OnCreate(nullptr));
    EXPECT_EQ(S_OK, command->OnClick());
    // Clicking with no application after a null OnCreate still opens the dialog: a third entry.
    EXPECT_EQ(3u, during_click.size());
}

// The error information the thread holds, as source and description.
std::pair<std::string, std::u16string> error_info(GUID* guid = nullptr) {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {"<none>", u""};
    BSTR source = nullptr, description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    if (guid)
        info->GetGUID(guid);
    info->Release();
    // A missing description becomes empty text.
    std::u16string text =
        description ? std::u16string(description, SysStringLen(description)) : u"";
    SysFreeString(description);
    return {utf8(source), text};
}

TEST_F(command_test, ExceptionOutOfTheDialogBecomesErrorInformation) {
    TComInterface<ICommand> command = new_command();
    TComInterface<IApplication> application = sample_application();
    // With an application the click reaches the dialog, where each failure is raised.
    command->OnCreate(application);
    struct failure {
        std::function<void()> raise;
        std::u16string description;
    };
    // The failures cover a VCL exception, a class derived from it, a standard exception and a
    // thrown int. The int has no message, so its description is empty.
    const failure failures[] = {
        {[] { throw Exception("Сбой диалога"); }, u"Сбой диалога"},
        {[] { throw EInvalidOperation("Нет формы"); }, u"Нет формы"},
        {[] { throw std::runtime_error("out of order"); }, u"out of order"},
        {[] { throw 42; }, u""},
    };
    for (const failure& f : failures) {
        ko_vcl::scoped_modal_handler user([&](TCustomForm*) { f.raise(); });
        // No failure escapes OnClick. Each becomes DISP_E_EXCEPTION, with error information naming
        // the command's ProgID as source and ICommand as the interface.
        EXPECT_EQ(DISP_E_EXCEPTION, command->OnClick());
        GUID guid = GUID_NULL;
        const auto info = error_info(&guid);
        EXPECT_EQ("vyt_selvor.ko_selvor_command_impl", info.first);
        EXPECT_EQ(f.description, info.second);
        EXPECT_TRUE(guid == IID_ICommand);
    }
    command.Reset();
    application.Reset();
    // Once both references are gone, nothing of the module is left alive.
    EXPECT_EQ(S_OK, entry().can_unload_now());
}

} // namespace
} // namespace ko_server_test
