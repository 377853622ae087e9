// The profile dialog's frame from its form resource, the controls built on
// its tabs with their settings and captions, and its opening and closing.
#include <stdexcept>

#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_path.h"
#include "controls/vcl_scale_panel.h"
#include "dialog_test_support.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_params.h"

using namespace dialog_test;
using Esricarto_tlb::IID_IFeatureLayer;

namespace {

// Left, top, right and bottom of a control in its parent.
std::vector<int> bounds(TControl* control) {
    // GetBoundsRect gives the four edges in one rectangle; returning them as a vector lets
    // EXPECT_EQ compare a whole placement at once and print all four numbers when any differs.
    const TRect r = control->GetBoundsRect();
    return {r.Left, r.Top, r.Right, r.Bottom};
}

} // namespace

TEST(SelvorFormLayout, FrameFromTheFormResource) {
    // The form is a local with no owner, so it is destroyed when the test returns; every check
    // reads the state left by construction from the form resource alone.
    Tko_selvor_form form(nullptr);
    EXPECT_EQ(String(form.Name), "ko_selvor_form");
    EXPECT_EQ(String(form.Caption), "");
    EXPECT_EQ(form.BorderStyle, bsSizeToolWin);
    EXPECT_EQ(form.Position, poScreenCenter);
    EXPECT_EQ(form.ClientWidth, 563);
    EXPECT_EQ(form.ClientHeight, 262);
    EXPECT_EQ(form.Color, clBtnFace);
    EXPECT_EQ(form.Font->Name, "Tahoma");
    // A negative font Height asks for a character height in pixels without internal leading, the
    // usual Windows meaning of the sign.
    EXPECT_EQ(form.Font->Height, -11);
    EXPECT_EQ(form.Font->Color, clWindowText);
    EXPECT_EQ(form.Font->Charset, DEFAULT_CHARSET);
    EXPECT_TRUE(form.Font->Style == TFontStyles());

    EXPECT_EQ(form.f_btm_panel->Align, alBottom);
    EXPECT_EQ(form.f_btm_panel->Height, 41);
    EXPECT_EQ(form.f_btm_panel->BevelOuter, bvNone);
    EXPECT_EQ(form.f_btm_panel->TabOrder, 0);
    EXPECT_EQ(form.f_page_control->TabOrder, 1);
    // Each row pairs a button with its caption and left edge, so one loop checks parent, caption,
    // bounds and anchors for both buttons alike.
    const struct {
        TButton* button;
        const char* caption;
        int left;
    } buttons[] = {{form.f_close_button, "Закрыть", 480}, {form.f_apply_button, "Применить", 399}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->Parent.get(), form.f_btm_panel);
        EXPECT_EQ(String(b.button->Caption), b.caption);
        // Both buttons are 75 wide and 25 high (8 to 33) in the 41-high bottom panel. Close spans
        // 480 to 555, leaving 8 pixels to the 563-wide client edge. Apply spans 399 to 474,
        // leaving a gap of 6 before Close.
        EXPECT_EQ(bounds(b.button), (std::vector<int>{b.left, 8, b.left + 75, 33}));
        // With akRight set and akLeft not, a resized form keeps the buttons at their distance from
        // the right edge instead of stretching or leaving them behind.
        EXPECT_TRUE(b.button->Anchors->Contains(akTop));
        EXPECT_TRUE(b.button->Anchors->Contains(akRight));
        EXPECT_FALSE(b.button->Anchors->Contains(akLeft));
    }
    // Close comes first in the tab order although it lies to the right of Apply.
    EXPECT_EQ(form.f_close_button->TabOrder, 0);
    EXPECT_EQ(form.f_apply_button->TabOrder, 1);
    // The page control fills what the bottom panel leaves: 262 of client height minus 41 gives the
    // bottom edge at 221.
    EXPECT_EQ(bounds(form.f_page_control), (std::vector<int>{0, 0, 563, 221}));

    const struct {
        TTabSheet* sheet;
        const char* caption;
    } pages[] = {
        {form.f_sect_tab_sheet, "Линия разреза"},    {form.f_relief_tab_sheet, "Рельеф"},
        {form.f_pgn_tab_sheet, "Засечки полигонов"}, {form.f_pln_tab_sheet, "Засечки линий"},
        {form.f_grav_tab_sheet, "Гравика"},          {form.f_magn_tab_sheet, "Магнитка"}};
    // ASSERT stops the test before the loop asks GetPage for an index the control may not have.
    ASSERT_EQ(form.f_page_control->PageCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(form.f_page_control->GetPage(i), pages[i].sheet) << i;
        // Streaming i names the tab whose sheet or caption differs.
        EXPECT_EQ(String(pages[i].sheet->Caption), pages[i].caption) << i;
    }
    // The resource names the last tab; the dialog opens on the first.
    EXPECT_EQ(form.f_page_control->ActivePage.get(), form.f_sect_tab_sheet);
}

TEST(SelvorFormLayout, ControlsOnTheTabs) {
    Tko_selvor_form form(nullptr);
    // Each row names a control, the tab sheet it must sit on and its alignment, so that one loop
    // checks all eleven.
    const struct {
        TControl* control;
        TTabSheet* sheet;
        TAlign align;
    } placed[] = {
        {form.f_sect_panel, form.f_sect_tab_sheet, alTop},
        {form.f_sect_path_panel, form.f_sect_tab_sheet, alBottom},
        {form.f_relief_panel, form.f_relief_tab_sheet, alTop},
        {form.f_relief_file_panel, form.f_relief_tab_sheet, alBottom},
        {form.f_relief_scale_panel, form.f_relief_tab_sheet, alTop},
        {form.f_pgn_panel, form.f_pgn_tab_sheet, alClient},
        {form.f_pln_panel, form.f_pln_tab_sheet, alClient},
        {form.f_grav_panel, form.f_grav_tab_sheet, alTop},
        {form.f_grav_file_panel, form.f_grav_tab_sheet, alBottom},
        {form.f_magn_panel, form.f_magn_tab_sheet, alTop},
        {form.f_magn_file_panel, form.f_magn_tab_sheet, alBottom},
    };
    for (const auto& p : placed) {
        EXPECT_EQ(p.control->Parent.get(), p.sheet) << p.control->GetName();
        // Owner being the form means the form frees these controls; Parent only decides where they
        // are drawn.
        EXPECT_EQ(p.control->Owner.get(), &form);
        EXPECT_EQ(p.control->Align, p.align);
    }
    // The scale panel lies below the relief panel.
    EXPECT_EQ(form.f_relief_scale_panel->Top,
              form.f_relief_panel->Top + form.f_relief_panel->Height + 3);
    // The scales are the reciprocals of the texts shown: 1/200000 is 5e-06 and 1/50000 is 2e-05.
    EXPECT_EQ(form.f_relief_scale_panel->x_scale(), 5e-06);
    EXPECT_EQ(form.f_relief_scale_panel->y_scale(), 2e-05);
    EXPECT_EQ(String(form.f_relief_scale_panel->f_x_scale_panel->f_code_combo_box->Text),
              "1 : 200 000");
    EXPECT_EQ(String(form.f_relief_scale_panel->f_y_scale_panel->f_code_combo_box->Text),
              "1 : 50 000");
    EXPECT_EQ(form.f_relief_scale_panel->f_x_scale_panel->f_caption_panel->Width, 170);
    // Margins where the dialog asks for them, and where the control has
    // them of its own.
    for (TControl* c : {(TControl*)form.f_sect_panel, (TControl*)form.f_relief_panel,
                        (TControl*)form.f_pgn_panel, (TControl*)form.f_magn_panel,
                        (TControl*)form.f_relief_file_panel, (TControl*)form.f_sect_path_panel})
        EXPECT_TRUE(c->AlignWithMargins) << c->GetName();
    // Of the three file panels, only the relief one starts shown.
    EXPECT_FALSE(form.f_grav_file_panel->Visible);
    EXPECT_FALSE(form.f_magn_file_panel->Visible);
    EXPECT_TRUE(form.f_relief_file_panel->Visible);

    // The line set admits both polyline and line geometry, while the polygon set admits one type
    // only.
    const Tko_arcgis_geometry_types lines{Esrigeometry_tlb::esriGeometryPolyline,
                                          Esrigeometry_tlb::esriGeometryLine};
    const Tko_arcgis_geometry_types polygons{Esrigeometry_tlb::esriGeometryPolygon};
    // All four pickers, the section line's and the three isoline ones, accept only feature layers
    // with line geometry.
    for (Tko_arcgis_layers_combo_box* picker :
         {form.f_sect_panel->f_layers_combo_box, form.f_relief_panel->f_layers_combo_box,
          form.f_grav_panel->f_layers_combo_box, form.f_magn_panel->f_layers_combo_box}) {
        EXPECT_EQ(picker->f_layer_filter, IID_IFeatureLayer);
        EXPECT_TRUE(picker->f_geometry_types == lines);
    }
    EXPECT_TRUE(form.f_sect_panel->f_objects_combo_box->f_geometry_types == lines);
    // The polygon tab's layer list takes polygons and the line tab's takes lines, both still
    // limited to feature layers.
    EXPECT_EQ(form.f_pgn_panel->f_layers_list->f_layer_filter, IID_IFeatureLayer);
    EXPECT_TRUE(form.f_pgn_panel->f_layers_list->f_geometry_types == polygons);
    EXPECT_EQ(form.f_pln_panel->f_layers_list->f_layer_filter, IID_IFeatureLayer);
    EXPECT_TRUE(form.f_pln_panel->f_layers_list->f_geometry_types == lines);

    // The parameter set starts as a new one.
    EXPECT_EQ(form.f_params->new_map()->name(), "new map");
    // No file name has been used yet by a fresh dialog.
    EXPECT_EQ(form.f_used_file_names->Count, 0);
}

TEST(SelvorFormLayout, Captions) {
    Tko_selvor_form form(nullptr);
    // Going through String into std::string lets EXPECT_EQ compare with the narrow literals below
    // and print both texts on a mismatch.
    auto text = [](TControl* c) { return std::string(String(c->Caption)); };
    const struct {
        TControl* control;
        const char* caption;
    } captions[] = {
        {form.f_sect_panel->f_group_box, "Линия разреза"},
        {form.f_sect_panel->f_layers_combo_box->f_caption_panel, "Слой линии разреза"},
        {form.f_sect_panel->f_objects_combo_box->f_caption_panel, "Объект линии разреза"},
        {form.f_sect_path_panel->f_caption_panel, "Папка разреза"},
        {form.f_relief_panel->f_group_box, "Изолинии рельефа"},
        {form.f_relief_panel->f_layers_combo_box->f_caption_panel, "Слой изолиний"},
        {form.f_relief_panel->f_fields_combo_box->f_caption_panel, "Поле значений изолиний"},
        {form.f_relief_file_panel->f_caption_panel, "Файл с линией рельефа"},
        {form.f_relief_scale_panel->f_group_box, "Масштаб"},
        {form.f_relief_scale_panel->f_x_scale_panel->f_caption_panel, "Горизонтальный"},
        {form.f_relief_scale_panel->f_y_scale_panel->f_caption_panel, "Вертикальный"},
        {form.f_pgn_panel->f_layers_list->f_caption_panel, "Список слоёв"},
        {form.f_pgn_panel->f_file_panel->f_caption_panel, "Выходной файл"},
        {form.f_pln_panel->f_layers_list->f_caption_panel, "Список слоёв"},
        {form.f_pln_panel->f_file_panel->f_caption_panel, "Выходной файл"},
        {form.f_grav_panel->f_group_box, "Изолинии гравитационного поля"},
        {form.f_grav_panel->f_layers_combo_box->f_caption_panel, "Слой изолиний"},
        {form.f_grav_panel->f_fields_combo_box->f_caption_panel, "Поле значений изолиний"},
        {form.f_grav_file_panel->f_caption_panel, "Файл с графиком гравики"},
        {form.f_magn_panel->f_group_box, "Изолинии магнитного поля"},
        {form.f_magn_panel->f_layers_combo_box->f_caption_panel, "Слой изолиний"},
        {form.f_magn_panel->f_fields_combo_box->f_caption_panel, "Поле значений изолиний"},
        {form.f_magn_file_panel->f_caption_panel, "Файл с графиком магнитки"},
    };
    // The expected caption is streamed to mark the failing row.
    for (const auto& c : captions)
        EXPECT_EQ(text(c.control), c.caption) << c.caption;
}

TEST(SelvorFormOpening, ClosedByTheCloseButtonOrTheCloseBox) {
    // message_boxes records any message box raised while it lives; the check after the loop proves
    // neither way of closing asks the user anything.
    message_boxes boxes;
    // The same dialog run is made twice, closed first by the close button and then by the window's
    // close box.
    for (bool close_box : {false, true}) {
        bool shown = false;
        // run_dialog shows the form and calls the lambda while it is open; the shown flag proves
        // the lambda ran at all.
        run_dialog(nullptr, [&](Tko_selvor_form& form) {
            shown = true;
            EXPECT_EQ(form.f_page_control->ActivePage.get(), form.f_sect_tab_sheet);
            // Both ko_vcl helpers return whether the action reached the form, so a failed click is
            // reported here and not only by ko_closed.
            EXPECT_TRUE(close_box ? ko_vcl::close_box(&form) : ko_vcl::click(form.f_close_button));
            EXPECT_TRUE(form.ko_closed());
        });
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(boxes.calls.empty());
    // No form waits to be released: the dialog was freed once, and at once.
    ko_vcl::process_messages();
}

// The lambda throws from inside the open dialog; EXPECT_THROW checks that run_dialog passes the
// same exception type on to its caller.
TEST(SelvorFormOpening, AnExceptionPassesOnAfterTheFormIsFreed) {
    TComponent* opened = nullptr;
    EXPECT_THROW(run_dialog(nullptr,
                            [&](Tko_selvor_form& form) {
                                opened = &form;
                                throw std::runtime_error("the user's side failed");
                            }),
                 std::runtime_error);
    // opened is only compared, never dereferenced, since the form has been freed by the time the
    // exception arrives here.
    EXPECT_NE(opened, nullptr);
    // No modal form remains active once the exception has left run_dialog.
    EXPECT_EQ(ko_vcl::active_modal_form(), nullptr);
    // Pumping the message queue afterwards would reach any form still waiting to be released.
    ko_vcl::process_messages();
}
