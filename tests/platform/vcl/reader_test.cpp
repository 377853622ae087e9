// Form descriptions, from text and from a module's resources, and bitmaps
// from resources.
#include <gtest/gtest.h>

#include "ko_vcl_form.h"
#include "ko_vcl_standin.h"
#include "ko_win_standin.h"
#include "support/ansi_path.h"

namespace {

// A form built from its form resource, as the system's frames are.
class Tko_test_form : public TForm {
public:
    // Every field and handler name the resource refers to is published before reading, because
    // ReadComponentResEx fills published fields with the components it creates and binds event
    // names to published methods as it reads; reading must therefore come last.
    explicit Tko_test_form(HINSTANCE module) : TForm(nullptr) {
        PublishField("f_btm_panel", f_btm_panel);
        PublishField("f_close_button", f_close_button);
        PublishField("f_page_control", f_page_control);
        PublishField("f_first_sheet", f_first_sheet);
        PublishField("f_second_sheet", f_second_sheet);
        PublishMethod("FormClose", TCloseEvent(this, &Tko_test_form::FormClose));
        PublishMethod("f_close_buttonClick",
                      TNotifyEvent(this, &Tko_test_form::f_close_buttonClick));
        ReadComponentResEx(module, "Tko_test_form", this);
    }
    void FormClose(TObject*, TCloseAction& Action) {
        ++closes;
        // Hides rather than frees the form, which lives on the test's stack.
        Action = caHide;
    }
    // Close runs OnClose, FormClose here, which is how the close button ends the modal loop.
    void f_close_buttonClick(TObject*) { Close(); }

    // These stay null until the reader fills them in.
    TPanel* f_btm_panel = nullptr;
    TButton* f_close_button = nullptr;
    TPageControl* f_page_control = nullptr;
    TTabSheet* f_first_sheet = nullptr;
    TTabSheet* f_second_sheet = nullptr;
    int closes = 0;
};

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded through the ANSI spelling of its path; ASSERT_NE in SetUp stops the test when
        // loading fails.
        module = LoadLibraryA(ko_win::ansi_path(ko_test::ansi_path_to(KO_VCL_TEST_MODULE)).c_str());
        ASSERT_NE(module, nullptr);
    }
    // Freed after each test body, once the forms read from it, all local to the test, are gone.
    void TearDown() override { FreeLibrary(module); }
    HMODULE module = nullptr;
};

} // namespace

TEST_F(Resources, FrameFromTheModulesFormResource) {
    Tko_test_form form(module);
    EXPECT_EQ(String(form.Name), "ko_test_form");
    EXPECT_EQ(String(form.Caption), "Проба");
    EXPECT_EQ(form.BorderStyle, bsSizeToolWin);
    EXPECT_EQ(form.Position, poScreenCenter);
    EXPECT_EQ(form.ClientWidth, 400);
    EXPECT_EQ(form.ClientHeight, 200);
    EXPECT_EQ(form.Color, clBtnFace);
    EXPECT_EQ(form.Font->Name, "Tahoma");
    EXPECT_EQ(form.Font->Height, -11);
    EXPECT_EQ(form.Font->Color, clRed) << "a font colour given by its name";
    ASSERT_NE(form.f_btm_panel, nullptr);
    ASSERT_NE(form.f_close_button, nullptr);
    // The bottom panel starts at 159, right where the 159-high page control ends, in a client area
    // 200 high.
    EXPECT_EQ(form.f_btm_panel->GetBoundsRect().Top, 159);
    EXPECT_EQ(form.f_btm_panel->Width, 400);
    EXPECT_EQ(form.f_btm_panel->BevelOuter, bvNone);
    EXPECT_EQ(form.f_close_button->Parent.get(), form.f_btm_panel);
    EXPECT_EQ(String(form.f_close_button->Caption), "Закрыть");
    EXPECT_EQ(form.f_close_button->Left, 320);
    // Anchored to the right and not to the left.
    EXPECT_TRUE(form.f_close_button->Anchors->Contains(akRight));
    EXPECT_FALSE(form.f_close_button->Anchors->Contains(akLeft));
    EXPECT_EQ(form.f_page_control->Height, 159);
    EXPECT_EQ(form.f_page_control->PageCount, 2);
    EXPECT_EQ(form.f_page_control->GetPage(0), form.f_first_sheet);
    // The resource makes the second sheet active while the first stays at index 0.
    EXPECT_EQ(form.f_page_control->ActivePage.get(), form.f_second_sheet);
    EXPECT_EQ(String(form.f_first_sheet->Caption), "Первая");
    EXPECT_EQ(form.FindComponent("f_close_button"), form.f_close_button);

    ko_vcl::scoped_modal_handler h(
        [&](TCustomForm* f) { EXPECT_TRUE(ko_vcl::click(ko_vcl::find_button(f, "Закрыть"))); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.closes, 1);
}

TEST_F(Resources, MissingResourceAndDefaultModule) {
    TForm form(nullptr);
    // A name the module lacks throws EResNotFound.
    EXPECT_THROW(ReadComponentResEx(module, "TNO_SUCH_FORM", &form), EResNotFound);
    // Makes module the default that ReadComponentRes reads from.
    ko_vcl::set_resource_instance(module);
    EXPECT_EQ(ko_vcl::resource_instance(), module);
    Tko_test_form* loaded = nullptr;
    {
        // ReadComponentRes reads from the resource module.
        TForm plain(nullptr);
        // The handler names the resource refers to must be published, or reading fails; no fields
        // are published, yet the components are still created and found by name.
        plain.PublishMethod("FormClose", TCloseEvent([](TObject*, TCloseAction&) {}));
        plain.PublishMethod("f_close_buttonClick", TNotifyEvent([](TObject*) {}));
        // The name in capitals still finds the resource that the constructor above reads in mixed
        // case.
        ReadComponentRes("TKO_TEST_FORM", &plain);
        EXPECT_EQ(String(plain.Caption), "Проба");
        EXPECT_NE(plain.FindComponent("f_page_control"), nullptr);
    }
    (void)loaded;
    // Passing nullptr moves the default away from module.
    ko_vcl::set_resource_instance(nullptr);
    EXPECT_NE(ko_vcl::resource_instance(), module);
}

TEST_F(Resources, BitmapFromResourceId) {
    TBitmap bitmap;
    // There is no handle until a bitmap is loaded.
    EXPECT_EQ(bitmap.Handle.get(), nullptr);
    bitmap.LoadFromResourceID(module, 70);
    EXPECT_EQ(bitmap.Width, 2);
    EXPECT_EQ(bitmap.Height, 2);
    EXPECT_EQ(bitmap.PixelFormat, pf24bit);
    EXPECT_NE(bitmap.Handle.get(), nullptr);
    // Reading Handle twice gives the same handle.
    EXPECT_EQ(bitmap.Handle.get(), bitmap.Handle.get());
    EXPECT_EQ(bitmap.Canvas->Pixels[0][0], clYellow);
    EXPECT_EQ(bitmap.Canvas->Pixels[1][0], clBlack);
    EXPECT_EQ(bitmap.Canvas->Pixels[0][1], clWhite);
    EXPECT_EQ(bitmap.Canvas->Pixels[1][1], clRed);
    // Resource 71 does not exist; bytes that are not a whole bitmap are refused with
    // EInvalidOperation.
    EXPECT_THROW(bitmap.LoadFromResourceID(module, 71), EResNotFound);
    EXPECT_THROW(bitmap.LoadFromBytes("BMxx", 4), EInvalidOperation);
}

TEST(FormText, ListsSetsEscapesAndErrors) {
    TForm form(nullptr);
    bool selected = false;
    // Published before reading, so that OnSelect = on_select can be bound.
    form.PublishMethod("on_select", TNotifyEvent([&](TObject*) { selected = true; }));
    // Strings escape quotes with a backslash, lists sit in parentheses, and dotted names such as
    // Margins.Left set nested properties; ItemIndex comes after Items, so there is an item 1 to
    // select.
    ko_vcl::read_form_text(u8"object f: TForm\n"
                           u8"  Caption = \"a \\\"b\\\" c\"\n"
                           "  object combo: TComboBox\n"
                           "    Style = csDropDownList\n"
                           u8"    Items = (\"один\", \"two\")\n"
                           "    ItemIndex = 1\n"
                           "    OnSelect = on_select\n"
                           "    Margins.Left = 7\n"
                           "  end\n"
                           "end\n",
                           &form);
    EXPECT_EQ(String(form.Caption), "a \"b\" c");
    auto* combo = dynamic_cast<TComboBox*>(form.FindComponent("combo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Items->Get(0), "один");
    EXPECT_EQ(combo->ItemIndex, 1);
    EXPECT_EQ(combo->Margins->Left, 7);
    // Shown so that the pick below is not refused.
    form.Show();
    // A pick raises OnSelect, which runs the published handler.
    ko_vcl::pick(combo, 0);
    EXPECT_TRUE(selected);

    // Each text breaks one rule: an unknown class, an unknown property, text for a number, an
    // unpublished handler, an unclosed string, a missing end and an extra end.
    const char* bad[] = {
        "object x: TForm\n  object y: TNoSuchClass\n  end\nend\n",
        "object x: TForm\n  NoSuchProperty = 1\nend\n",
        "object x: TForm\n  Width = \"text\"\nend\n",
        "object x: TForm\n  OnClose = missing_handler\nend\n",
        "object x: TForm\n  Caption = \"open\nend\n",
        "object x: TForm\n",
        "object x: TForm\nend\nend\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // A fresh form each time, so one failed read cannot affect the next.
        TForm target(nullptr);
        EXPECT_THROW(ko_vcl::read_form_text(text, &target), EReadError);
    }
}

TEST(FormText, PublishedFieldOfTheWrongClassIsRefused) {
    TForm form(nullptr);
    TButton* field = nullptr;
    // The field is a TButton pointer while the text makes thing a TPanel, so the read fails and
    // the field is left null.
    form.PublishField("thing", field);
    EXPECT_THROW(
        ko_vcl::read_form_text("object f: TForm\n object thing: TPanel\n end\nend\n", &form),
        EReadError);
    EXPECT_EQ(field, nullptr);
}
