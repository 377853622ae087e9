// The dialog form, the folder picker and the path panel, driven through the
// stand-in's user actions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "controls/vcl_path.h"
#include "ko_vcl_standin.h"
#include "ko_win_standin.h"

namespace {

// Counts CountedDialog objects alive, so a test can see whether and when a dialog was destroyed.
int g_live_dialogs = 0;

class CountedDialog : public Tko_vcl_dialog_form {
public:
    CountedDialog() : Tko_vcl_dialog_form(nullptr) { ++g_live_dialogs; }
    ~CountedDialog() override { --g_live_dialogs; }
};

// Refuses to apply until allowed.
class PickyDialog : public CountedDialog {
public:
    bool allow = false;
    int tries = 0;
    // Each call counts as a try. Because the && short-circuits, the base apply runs only once
    // allow is set, and until then the refusal keeps the form open.
    bool apply() override {
        ++tries;
        return allow && Tko_vcl_dialog_form::apply();
    }
};

// Captions must be set before a test runs, because click_caption finds buttons by their caption
// text. Ownership passes to the unique_ptr only after both set-up steps.
std::unique_ptr<CountedDialog> make_dialog(CountedDialog* d) {
    d->create_controls();
    d->set_captions();
    return std::unique_ptr<CountedDialog>(d);
}

// Fails the test, naming the caption, when no such button exists or the click is refused.
void click_caption(TCustomForm* f, const char* caption) {
    EXPECT_TRUE(ko_vcl::click(ko_vcl::find_button(f, caption))) << caption;
}

} // namespace

// The same form is executed three times: apply gives true, while cancel and the close box give
// false. f_applied is false again at the start of each run, so an earlier apply does not carry
// over.
TEST(DialogForm, ExecuteTellsWhetherTheUserApplied) {
    auto d = make_dialog(new CountedDialog);
    EXPECT_EQ(d->BorderStyle, bsSizeToolWin);
    EXPECT_EQ(d->Position, poScreenCenter);
    {
        ko_vcl::scoped_modal_handler h([](TCustomForm* f) { click_caption(f, "Применить"); });
        EXPECT_TRUE(d->execute());
    }
    {
        ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
            EXPECT_FALSE(static_cast<CountedDialog*>(f)->f_applied); // starts again
            click_caption(f, "Отменить");
        });
        EXPECT_FALSE(d->execute());
    }
    {
        ko_vcl::scoped_modal_handler h([](TCustomForm* f) { ko_vcl::close_box(f); });
        EXPECT_FALSE(d->execute());
    }
}

// After the refused click, one try has been made, the form is still open and execute has not
// returned. The second click, now allowed, closes it, and execute returns true.
TEST(DialogForm, RefusingApplyKeepsTheFormOpen) {
    auto* picky = new PickyDialog;
    auto d = make_dialog(picky);
    bool returned = false;
    ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
        click_caption(f, "Применить");
        EXPECT_EQ(picky->tries, 1);
        EXPECT_FALSE(picky->ko_closed());
        EXPECT_FALSE(returned);
        picky->allow = true;
        click_caption(f, "Применить");
        EXPECT_TRUE(picky->ko_closed());
    });
    EXPECT_TRUE(d->execute());
    returned = true;
    EXPECT_EQ(picky->tries, 2);
}

// At 400 by 200 the buttons are placed from the right in the reverse of their creation order. The
// help button passes the form's HelpContext, 77, to the help handler; cancel then ends the run
// with false.
TEST(DialogForm, ButtonBarAndHelp) {
    auto d = make_dialog(new CountedDialog);
    d->SetBounds(0, 0, 400, 200);
    EXPECT_EQ(d->f_button_panel->Height, vcl_button_panel_height);
    EXPECT_EQ(d->f_button_panel->Align, alBottom);
    // Created in the order apply, cancel, help; placed from the right.
    EXPECT_LT(d->f_apply_button->ComponentIndex, d->f_cancel_button->ComponentIndex);
    EXPECT_LT(d->f_cancel_button->ComponentIndex, d->f_help_button->ComponentIndex);
    EXPECT_GT(d->f_apply_button->Left, d->f_cancel_button->Left);
    EXPECT_GT(d->f_cancel_button->Left, d->f_help_button->Left);
    EXPECT_EQ(String(d->f_help_button->Caption), "Помощь");
    d->HelpContext = 77;
    int asked = 0;
    ko_vcl::scoped_help_handler help([&](int context) {
        asked = context;
        return true;
    });
    ko_vcl::scoped_modal_handler h([](TCustomForm* f) {
        click_caption(f, "Помощь");
        click_caption(f, "Отменить");
    });
    EXPECT_FALSE(d->execute());
    EXPECT_EQ(asked, 77);
}

// The released dialog is still alive just after execute returns, at a count of 1, and is destroyed
// only when messages are processed. A dialog deleted before that point is not destroyed a second
// time: the count stays at 0 instead of dropping below it.
TEST(DialogForm, CloseFreesTheFormUnlessItsOwnerDeletesItFirst) {
    g_live_dialogs = 0;
    ko_vcl::scoped_modal_handler h([](TCustomForm* f) { click_caption(f, "Применить"); });
    auto* released = make_dialog(new CountedDialog).release();
    EXPECT_TRUE(released->execute());
    EXPECT_EQ(g_live_dialogs, 1);
    ko_vcl::process_messages(); // closed with caFree: released by the message loop
    EXPECT_EQ(g_live_dialogs, 0);
    auto deleted = make_dialog(new CountedDialog);
    EXPECT_TRUE(deleted->execute());
    deleted.reset();
    ko_vcl::process_messages();
    EXPECT_EQ(g_live_dialogs, 0);
}

namespace {

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/ko_vcl_folders_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // The nested path is written with backslashes; the tests later reach the same folders as
        // root + "/Разрез" and its "geols1" child.
        ASSERT_TRUE(ForceDirectories(root + "\\Разрез\\geols1"));
        // The picker starts in the current folder when its own is not there:
        // the test's own, which the ANSI code page holds, whatever the build
        // folder the test is started in is called.
        started_in = std::filesystem::current_path();
        // The process then runs inside the new root, which makes GetCurrentDir equal root for the
        // start-folder fallback.
        std::filesystem::current_path(tmpl);
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 500, 300);
        form->Show();
        // The panel is owned by the form, so TearDown frees it when it deletes the form.
        panel = new Tko_vcl_path_panel(form);
        panel->Parent = form;
        panel->Align = alBottom;
        panel->create_controls();
        panel->set_captions();
        // Every change must come from the panel itself; each call adds to the count the tests
        // compare.
        panel->f_on_change = TNotifyEvent([this](TObject* sender) {
            EXPECT_EQ(sender, panel);
            ++changes;
        });
    }
    // The form is deleted and the old current folder restored before the tree is removed, since
    // the tree is the current folder until then.
    void TearDown() override {
        delete form;
        if (!started_in.empty())
            std::filesystem::current_path(started_in);
        std::system(("rm -rf '" + root + "'").c_str());
    }
    // The user picks the folder in the picker and confirms it.
    ko_vcl::modal_handler confirm(const String& folder) {
        // Captures folder by value, so the handler stays usable after confirm returns. It fails if
        // the picker has no directory list or cannot open the folder.
        return [folder](TCustomForm* f) {
            auto* list = ko_vcl::find<TDirectoryListBox>(f);
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(ko_vcl::open_folder(list, folder));
            click_caption(f, "Применить");
        };
    }
    String root;
    std::filesystem::path started_in;
    TForm* form = nullptr;
    Tko_vcl_path_panel* panel = nullptr;
    int changes = 0;
};

} // namespace

// "c:\nowhere" does not exist, so the picker starts in the current folder, root. Confirming Разрез
// replaces the path and the edit text and raises one event. The second run starts in the chosen
// folder and still raises the event although the path is unchanged.
TEST_F(Folders, ConfirmedPickReplacesThePathAndRaisesTheEventOnce) {
    String folder = root + "/Разрез";
    EXPECT_TRUE(panel->f_edit->ReadOnly);
    EXPECT_EQ(String(panel->f_browse_button->Caption), "...");
    panel->set_caption("Папка разреза");
    panel->set_path("c:\\nowhere");
    EXPECT_EQ(String(panel->f_edit->Text), "c:\\nowhere");
    EXPECT_EQ(changes, 0); // the setter raises nothing
    bool checked = false;
    {
        ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
            auto* picker = dynamic_cast<Tko_vcl_path_form*>(f);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(String(picker->Caption), "");
            EXPECT_EQ(String(picker->f_label->Caption), "Папка разреза");
            EXPECT_FALSE(picker->f_help_button->Visible);
            EXPECT_EQ(picker->directory(), GetCurrentDir()); // the start folder does not exist
            confirm(folder)(f);
            EXPECT_EQ(String(picker->f_folder_label->Caption), folder);
            checked = true;
        });
        EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(panel->path(), folder);
    EXPECT_EQ(String(panel->f_edit->Text), folder);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(DirectoryExists(panel->path() + "\\geols1"));
    {
        // The same folder again still counts as a change.
        ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
            EXPECT_EQ(static_cast<Tko_vcl_path_form*>(f)->directory(), folder);
            click_caption(f, "Применить");
        });
        EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
    }
    EXPECT_EQ(changes, 2);
}

// Both ways of leaving, the cancel button and the close box, follow navigation to Разрез. Neither
// may alter the path or raise an event.
TEST_F(Folders, CancelChangesNothing) {
    panel->set_path(root);
    for (int way = 0; way < 2; ++way) {
        ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
            EXPECT_TRUE(ko_vcl::open_folder(ko_vcl::find<TDirectoryListBox>(f), root + "/Разрез"));
            if (way == 0)
                click_caption(f, "Отменить");
            else
                ko_vcl::close_box(f);
        });
        EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
    }
    EXPECT_EQ(panel->path(), root);
    EXPECT_EQ(changes, 0);
}

// The first argument becomes the form caption and the second the label. The trailing backslash of
// the start folder is dropped, so both directory() and the returned text equal root. Cancel
// returns null. An exception thrown inside the picker propagates to the caller and leaves no modal
// form active.
TEST_F(Folders, SelectFolderReturnsTheBufferOrNull) {
    {
        ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
            auto* picker = static_cast<Tko_vcl_path_form*>(f);
            EXPECT_EQ(String(picker->Caption), "Выбор");
            EXPECT_EQ(String(picker->f_label->Caption), ""); // an empty label replaces "Папка"
            EXPECT_EQ(picker->directory(), root);
            click_caption(f, "Применить");
        });
        const char* first = select_folder("Выбор", "", root + "\\");
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first, root.c_str());
    }
    {
        ko_vcl::scoped_modal_handler h([](TCustomForm* f) { click_caption(f, "Отменить"); });
        EXPECT_EQ(select_folder("", "x", root), nullptr);
    }
    {
        ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
            EXPECT_EQ(String(static_cast<Tko_vcl_path_form*>(f)->f_label->Caption), "Папка");
            throw Exception("picker failed");
        });
        EXPECT_THROW(select_folder("", "Папка", root), Exception);
        EXPECT_EQ(ko_vcl::active_modal_form(), nullptr);
    }
    // Each picker was deleted directly, so processing messages here finds nothing left to free.
    ko_vcl::process_messages(); // nothing left to release: each picker was deleted
}

// The panel never had set_caption called, so the picker's label is empty.
TEST_F(Folders, PanelWithoutCaptionGivesAnEmptyLabel) {
    ko_vcl::scoped_modal_handler h([](TCustomForm* f) {
        EXPECT_EQ(String(static_cast<Tko_vcl_path_form*>(f)->f_label->Caption), "");
        click_caption(f, "Отменить");
    });
    EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
}

// The row of root shows only its last name, and exactly one row follows it, for the single
// subfolder. Opening a row moves Directory and raises OnChange. Row 0 is "/". Setting or opening a
// missing folder leaves Directory at "/" and raises nothing.
TEST_F(Folders, DirectoryListWalksTheFileSystem) {
    TDirectoryListBox* list = new TDirectoryListBox(form);
    list->Parent = form;
    list->Directory = root;
    EXPECT_EQ(list->Directory.get(), root);
    int row = list->ItemIndex;
    EXPECT_EQ(list->Items->Get(row), ExtractFileName(root));
    ASSERT_EQ(list->Count, row + 2); // the one subfolder
    EXPECT_EQ(list->Items->Get(row + 1), "Разрез");
    int opened = 0;
    list->OnChange = TNotifyEvent([&](TObject*) { ++opened; });
    EXPECT_TRUE(ko_vcl::open_row(list, row + 1));
    EXPECT_EQ(list->Directory.get(), root + "/Разрез");
    EXPECT_TRUE(ko_vcl::open_row(list, 0));
    EXPECT_EQ(list->Directory.get(), "/");
    EXPECT_EQ(opened, 2);
    list->Directory = root + "/missing";
    EXPECT_EQ(list->Directory.get(), "/");
    EXPECT_FALSE(ko_vcl::open_folder(list, root + "/missing"));
    EXPECT_EQ(opened, 2);
}
