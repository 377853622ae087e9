// Events come from user actions only; setters raise none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ko_vcl_standin.h"
#include "ko_win_standin.h"

namespace {

// Records events by name.
struct Log : TObject {
    // Event names in the order they were raised.
    std::vector<std::string> events;
    TNotifyEvent on(const char* name) {
        // Captures this and the name pointer; every caller passes a literal. The fixture's form,
        // which owns every control holding these closures, is deleted in TearDown, before the log
        // member is destroyed.
        return TNotifyEvent([this, name](TObject*) { events.push_back(name); });
    }
};

// A shown form with a panel on it, the parent of the controls under test.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        // The form is shown first so that the ko_vcl actions find its controls reachable; a hidden
        // form refuses them.
        form->Show();
        panel = new TPanel(form);
        panel->Parent = form;
    }
    // Deleting the form frees the panel and every control the tests create, since the form owns
    // them all.
    void TearDown() override { delete form; }
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    Log log;
};

} // namespace

TEST_F(Events, ComboBoxChangesOnlyByPick) {
    auto* combo = new TComboBox(form);
    combo->Parent = panel;
    combo->Style = csDropDownList;
    combo->Items->Add("Не выбран");
    combo->Items->Add("Рельеф");
    combo->OnChange = log.on("change");
    combo->OnClick = log.on("click");
    combo->ItemIndex = 1;
    // Setting Text from code selects the item that matches it without case, index 0 here, and,
    // like the ItemIndex assignment above, raises no event.
    combo->Text = "не выбран";
    EXPECT_EQ(combo->ItemIndex, 0);
    EXPECT_TRUE(log.events.empty());
    // A pick raises OnClick before OnChange and returns true when the item exists.
    EXPECT_TRUE(ko_vcl::pick(combo, 1));
    EXPECT_TRUE(ko_vcl::pick(combo, 1)); // the same item again is reported again
    EXPECT_EQ(log.events, (std::vector<std::string>{"click", "change", "click", "change"}));
    EXPECT_EQ(String(combo->Text), "Рельеф");
    EXPECT_TRUE(ko_vcl::pick(combo, String("НЕ ВЫБРАН")));
    EXPECT_EQ(combo->ItemIndex, 0);
    // Index 2 is past the two items, and the text matches none, so both picks are refused.
    EXPECT_FALSE(ko_vcl::pick(combo, 2));
    EXPECT_FALSE(ko_vcl::pick(combo, String("нет такого")));
    EXPECT_EQ(combo->Items->IndexOf("рельеф"), 1);
    combo->Items->Delete(0);
    // Deleting the selected item clears the selection instead of moving it to another item;
    // clearing the list does the same.
    EXPECT_EQ(combo->ItemIndex, -1);
    combo->ItemIndex = 0;
    combo->Items->Clear();
    EXPECT_EQ(combo->ItemIndex, -1);
}

// A pick by text takes the item of exactly that text, else the one of that
// text in another case; a text that two items share picks neither, with no
// event: which one the user meant cannot be told.
TEST_F(Events, APickByTextThatTwoItemsShareIsRefused) {
    auto* combo = new TComboBox(form);
    combo->Parent = panel;
    combo->Style = csDropDownList;
    for (const char* item : {"Не выбран", "А-А", "Не выбран", "Рельеф", "рельеф", "Б-Б", "б-б"})
        combo->Items->Add(item);
    combo->OnChange = log.on("change");
    // Items: 0 Не выбран, 1 А-А, 2 Не выбран, 3 Рельеф, 4 рельеф, 5 Б-Б, 6 б-б. An exact match
    // wins over a case variant, so index 4, not 3.
    EXPECT_TRUE(ko_vcl::pick(combo, String("рельеф")));
    EXPECT_EQ(combo->ItemIndex, 4);
    // No exact match; the only item equal without case is 1.
    EXPECT_TRUE(ko_vcl::pick(combo, String("а-а")));
    EXPECT_EQ(combo->ItemIndex, 1);
    // Cleared so that the check below sees only the refused picks: Не выбран matches 0 and 2
    // exactly, while НЕ ВЫБРАН and Б-б have no exact match and two case-insensitive ones each.
    log.events.clear();
    for (const char* shared : {"Не выбран", "НЕ ВЫБРАН", "Б-б"})
        EXPECT_FALSE(ko_vcl::pick(combo, String(shared))) << shared;
    EXPECT_EQ(combo->ItemIndex, 1);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(Events, CheckListClicksAndToggles) {
    auto* list = new TCheckListBox(form);
    list->Parent = panel;
    list->Items->Add("a");
    list->Items->Add("b");
    list->OnClick = log.on("click");
    list->OnClickCheck = log.on("check");
    // Setting Checked and Selected from code raises nothing; selecting row 1 makes it the
    // ItemIndex.
    list->Checked[0] = true;
    list->Selected[1] = true;
    EXPECT_EQ(list->ItemIndex, 1);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(ko_vcl::toggle_check(list, 0)); // the row is selected, then unchecked
    EXPECT_EQ(log.events, (std::vector<std::string>{"click", "check"}));
    EXPECT_FALSE(list->Checked[0]);
    EXPECT_TRUE(list->Selected[0]);
    // Only one row stays selected: selecting row 0 deselected row 1.
    EXPECT_FALSE(list->Selected[1]);
    log.events.clear();
    // Toggles the row at ItemIndex, 0, back to checked, raising check; select_row then raises
    // click.
    EXPECT_TRUE(ko_vcl::toggle_selected_check(list));
    EXPECT_TRUE(ko_vcl::select_row(list, 1));
    EXPECT_EQ(log.events, (std::vector<std::string>{"check", "click"}));
    EXPECT_TRUE(list->Checked[0]);
    // Check marks and ItemIndex move with their items: old row 0 becomes row 1, still checked, and
    // ItemIndex goes from 1 to 2.
    list->Items->Insert(0, "new");
    EXPECT_FALSE(list->Checked[0]);
    EXPECT_TRUE(list->Checked[1]);
    EXPECT_EQ(list->ItemIndex, 2);
    // Three items now, so index 3 is out of range.
    EXPECT_THROW(list->GetChecked(3), EListError);
    list->Items->Clear();
    // With no items there is no selected row to toggle.
    EXPECT_FALSE(ko_vcl::toggle_selected_check(list));
}

TEST_F(Events, TabsChangeByClickAndMayBeRefused) {
    auto* pc = new TPageControl(form);
    pc->Parent = panel;
    auto* a = new TTabSheet(form);
    a->PageControl = pc;
    auto* b = new TTabSheet(form);
    b->PageControl = pc;
    pc->ActivePage = a;
    auto* button = new TButton(form);
    // The button sits on page b while a is active, so it stays hidden until b is chosen.
    button->Parent = b;
    pc->OnChange = log.on("change");
    bool allow = false;
    // Captures allow by reference, so changing it between picks changes the answer OnChanging
    // gives.
    pc->OnChanging = TTabChangingEvent([&](TObject*, bool& ok) {
        log.events.push_back("changing");
        ok = allow;
    });
    EXPECT_FALSE(ko_vcl::click(button)); // on the hidden page
    // choose_tab returns true even when OnChanging refuses; the page stays a and OnChange is not
    // raised.
    EXPECT_TRUE(ko_vcl::choose_tab(pc, b));
    EXPECT_EQ(pc->ActivePage.get(), a);
    allow = true;
    EXPECT_TRUE(ko_vcl::choose_tab(pc, b));
    EXPECT_EQ(pc->ActivePage.get(), b);
    // Two OnChanging calls, the refused one and the allowed one, and a single OnChange.
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "changing", "change"}));
    EXPECT_TRUE(ko_vcl::click(button));
    pc->ActivePage = a; // from code: no event
    EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(Events, UnreachableControlsRefuseActions) {
    auto* button = new TButton(form);
    button->Parent = panel;
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    EXPECT_TRUE(ko_vcl::click(button));
    // A disabled button, a hidden parent and a hidden form each refuse the click, so only the
    // first click reaches the handler.
    button->Enabled = false;
    EXPECT_FALSE(ko_vcl::click(button));
    button->Enabled = true;
    panel->Visible = false;
    EXPECT_FALSE(ko_vcl::click(button));
    panel->Visible = true;
    form->Hide();
    EXPECT_FALSE(ko_vcl::click(button));
    EXPECT_EQ(clicks, 1);
    auto* edit = new TEdit(form);
    edit->Parent = panel;
    form->Show();
    edit->OnChange = log.on("change");
    edit->Text = "code"; // no event from code
    EXPECT_TRUE(ko_vcl::type_text(edit, "typed"));
    edit->ReadOnly = true;
    // A read-only edit refuses typing and keeps its text; only the typed text raised OnChange.
    EXPECT_FALSE(ko_vcl::type_text(edit, "refused"));
    EXPECT_EQ(String(edit->Text), "typed");
    EXPECT_EQ(log.events, (std::vector<std::string>{"change"}));
}

TEST_F(Events, HandlerExceptionIsShownAsTheMessageLoopShowsIt) {
    std::vector<ko_win::message_box_call> boxes;
    auto previous = ko_win::set_message_box_handler([&](const ko_win::message_box_call& c) {
        boxes.push_back(c);
        // Records each box and answers it with IDOK instead of showing it.
        return IDOK;
    });
    auto* button = new TButton(form);
    button->Parent = panel;
    button->OnClick = TNotifyEvent([](TObject*) { throw Exception("Сбой"); });
    // The handler's exception does not leave click, which still returns true; it is shown as one
    // box instead.
    EXPECT_TRUE(ko_vcl::click(button));
    // Restored before the assertions, because the handler refers to the local boxes and a failed
    // ASSERT returns from the test at once.
    ko_win::set_message_box_handler(previous);
    ASSERT_EQ(boxes.size(), 1u);
    // The shown text is the exception message with a full stop added, with an OK button and an
    // error icon.
    EXPECT_EQ(boxes[0].text, "Сбой.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
}
