// Texts, the base panel, caption and code-combo panels, and the scale panel.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/vcl_scale_panel.h"
#include "ko_vcl_standin.h"

// Index 0 is a format string with one %s. Indices outside the table, such as 8 and -1, give an
// empty string.
TEST(VclBase, TextTable) {
    EXPECT_STREQ(vcl_text(vcl_text_apply), "Применить");
    EXPECT_STREQ(vcl_text(0), "Неверное числовое значение \"%s\"");
    EXPECT_STREQ(vcl_text(vcl_text_folder), "Папка");
    EXPECT_STREQ(vcl_text(8), "");
    EXPECT_STREQ(vcl_text(-1), "");
}

TEST(VclBase, PanelDefaults) {
    Tko_vcl_panel panel(nullptr);
    EXPECT_EQ(panel.BevelOuter, bvNone);
    EXPECT_EQ(String(panel.Caption), "");
    EXPECT_EQ(panel.Width, 200);
    EXPECT_EQ(panel.Height, 21);
}

namespace {

// A shown form 400 pixels wide with the panel under test aligned to its top.
class OnForm : public ::testing::Test {
protected:
    // A 400-pixel form that is shown, so the placed panels get real sizes from their parent.
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    void TearDown() override { delete form; }
    // Sets parent and alignment before create_controls, so the child controls are built inside a
    // panel that is already sized to the form.
    template <class P> P* place(P* panel) {
        panel->Parent = form;
        panel->Align = alTop;
        panel->create_controls();
        return panel;
    }
    TForm* form = nullptr;
};

} // namespace

// 394 is 400 less margins of 3 on each side. With a caption width of 170, the client part starts
// at 170 and is 394 - 170 = 224 wide.
TEST_F(OnForm, CaptionWidthGivesTheRestToTheClientPart) {
    auto* p = place(new Tko_vcl_caption_panel(form));
    EXPECT_TRUE(p->AlignWithMargins);
    EXPECT_EQ(p->Width, 394); // margins of 3 on both sides
    EXPECT_EQ(p->f_caption_panel->Width, 100);
    EXPECT_EQ(p->f_caption_panel->Alignment, taLeftJustify);
    p->set_caption("Папка разреза");
    EXPECT_EQ(p->caption(), "Папка разреза");
    p->set_caption_width(170);
    EXPECT_EQ(p->f_caption_panel->Width, 170);
    EXPECT_EQ(p->f_client_panel->Left, 170);
    EXPECT_EQ(p->f_client_panel->Width, 394 - 170);
}

// Codes are matched by exact equality. 0.2 selects the first of its two items, index 1. An unknown
// code, or a value one bit above 0.1, leaves the selection as it was, and index_of gives -1. With
// nothing selected, selected_code is 0.0.
TEST_F(OnForm, CodeComboSelectsByExactCode) {
    auto* p = place(new Tko_vcl_code_combo_box_panel(form));
    Tko_vcl_code_combo_box* combo = p->f_code_combo_box;
    EXPECT_EQ(combo->Style, csDropDownList);
    EXPECT_EQ(combo->Parent.get(), p->f_client_panel);
    EXPECT_EQ(p->selected_code(), 0.0);
    p->add("a", 0.1);
    p->add("b", 0.2);
    p->add("b again", 0.2);
    EXPECT_EQ(p->selected_code(), 0.0); // nothing selected yet
    p->select_code(0.2);
    EXPECT_EQ(combo->ItemIndex, 1); // the first of equal codes
    p->select_code(0.7);
    EXPECT_EQ(combo->ItemIndex, 1); // unknown: unchanged
    p->select_code(std::nextafter(0.1, 1.0));
    EXPECT_EQ(combo->ItemIndex, 1); // one bit off: not found
    EXPECT_EQ(combo->index_of(std::nextafter(0.1, 1.0)), -1);
    EXPECT_EQ(p->selected_code(), 0.2);
    p->clear();
    EXPECT_EQ(combo->ItemIndex, -1);
    EXPECT_TRUE(combo->f_codes.empty());
    EXPECT_EQ(p->selected_code(), 0.0);
}

// The height is 70 before placing. Both rows start at 1e-05, shown as "1 : 100 000", out of 14
// entries. 1.0 / 3000000.0 does not equal the stored code and is ignored, while 3.3333333333e-07
// does and selects "1 : 3 000 000". A user pick on one row leaves the other row's scale unchanged.
TEST_F(OnForm, ScalePanelStartsAtOneToHundredThousand) {
    auto* p = new Tko_vcl_xy_scale_panel(form);
    EXPECT_EQ(p->Height, 70);
    place(p);
    p->set_captions();
    EXPECT_EQ(p->x_scale(), 1e-05);
    EXPECT_EQ(p->y_scale(), 1e-05);
    EXPECT_EQ(String(p->f_x_scale_panel->f_code_combo_box->Text), "1 : 100 000");
    EXPECT_EQ(String(p->f_y_scale_panel->f_code_combo_box->Text), "1 : 100 000");
    EXPECT_EQ(String(p->f_group_box->Caption), "Масштаб");
    EXPECT_EQ(p->f_x_scale_panel->caption(), "Горизонтальный");
    EXPECT_EQ(p->f_y_scale_panel->caption(), "Вертикальный");
    // The vertical row lies below the horizontal one.
    EXPECT_GT(p->f_y_scale_panel->Top, p->f_x_scale_panel->Top);
    EXPECT_EQ(p->f_x_scale_panel->f_code_combo_box->Items->Count, 14);
    EXPECT_EQ(p->f_x_scale_panel->f_code_combo_box->Items->Get(5), "1 : 1000");
    EXPECT_EQ(p->f_x_scale_panel->f_code_combo_box->Items->Get(6), "1 : 10 000");

    p->set_caption_width(170);
    EXPECT_EQ(p->f_y_scale_panel->f_caption_panel->Width, 170);
    p->set_x_scale(5e-06);
    EXPECT_EQ(p->x_scale(), 5e-06);
    EXPECT_EQ(String(p->f_x_scale_panel->f_code_combo_box->Text), "1 : 200 000");
    EXPECT_EQ(p->y_scale(), 1e-05);
    p->set_x_scale(1.0 / 3000000.0); // not the stored code
    EXPECT_EQ(p->x_scale(), 5e-06);
    p->set_x_scale(3.3333333333e-07);
    EXPECT_EQ(String(p->f_x_scale_panel->f_code_combo_box->Text), "1 : 3 000 000");
    p->set_y_scale(2e-05);
    EXPECT_EQ(p->y_scale(), 2e-05);
    EXPECT_TRUE(ko_vcl::pick(p->f_y_scale_panel->f_code_combo_box, String("1 : 1")));
    EXPECT_EQ(p->y_scale(), 1.0);
    EXPECT_EQ(p->x_scale(), 3.3333333333e-07);
}
