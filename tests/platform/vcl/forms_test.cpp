// Headless modal loops, close actions, releases, file dialogs and help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "ko_vcl_standin.h"
#include "ko_win_standin.h"
#include "support/cerr_taken.h"

namespace {

// TestForm instances now alive, counted up in the constructor and down in the destructor, so it
// shows when a caFree release actually deletes a form; it is global, hence reset where it is read.
int g_live_forms = 0;

// A form with an OK button (ModalResult mrOk) and a plain button.
class TestForm : public TForm {
public:
    explicit TestForm(TComponent* owner) : TForm(owner) {
        ++g_live_forms;
        // Both buttons are owned and parented by the form, so they are freed with it.
        ok = new TButton(this);
        ok->Parent = this;
        ok->Caption = "OK";
        // Clicking this button ends a modal loop with mrOk.
        ok->ModalResult = mrOk;
        plain = new TButton(this);
        plain->Parent = this;
        plain->Caption = "Plain";
    }
    ~TestForm() override { --g_live_forms; }
    TButton* ok;
    TButton* plain;
};

using ko_test::cerr_taken;

// Silences the stand-ins' notes and boxes for one test.
struct quiet_boxes {
    // Installs a handler that answers every box with IDOK when the object is made and keeps the
    // one it replaced, which the destructor puts back.
    ko_win::message_box_handler previous =
        ko_win::set_message_box_handler([](const ko_win::message_box_call&) { return IDOK; });
    ~quiet_boxes() { ko_win::set_message_box_handler(previous); }
};

} // namespace

TEST(Modal, HandlerActsAndTheButtonsModalResultCloses) {
    TestForm form(nullptr);
    int shown = 0;
    // The handler runs once, inside ShowModal, while the form is visible, modal and active, and
    // acts as the user would.
    ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
        ++shown;
        EXPECT_EQ(f, &form);
        EXPECT_TRUE(f->Visible);
        EXPECT_TRUE(f->Modal);
        EXPECT_EQ(ko_vcl::active_modal_form(), f);
        EXPECT_TRUE(ko_vcl::click(ko_vcl::find_button(f, "Plain")));
        EXPECT_FALSE(form.ko_closed());
        EXPECT_TRUE(ko_vcl::click(form.ok));
        EXPECT_TRUE(form.ko_closed());
        EXPECT_FALSE(ko_vcl::click(form.plain)); // the window has closed
    });
    // ShowModal returns the ModalResult of the button that closed the form.
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form.Visible);
    EXPECT_EQ(ko_vcl::active_modal_form(), nullptr);
    EXPECT_EQ(form.ShowModal(), mrOk); // may be shown again
}

TEST(Modal, CloseEventsMayKeepTheFormOpen) {
    TestForm form(nullptr);
    int closes = 0;
    bool refuse = true;
    // The close box first offers caHide; answering caNone keeps the form open with ModalResult
    // still mrNone.
    form.OnClose = TCloseEvent([&](TObject*, TCloseAction& action) {
        ++closes;
        EXPECT_EQ(action, caHide);
        if (refuse)
            action = caNone;
    });
    ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
        EXPECT_TRUE(ko_vcl::close_box(f));
        EXPECT_FALSE(form.ko_closed());
        EXPECT_EQ(form.ModalResult, mrNone);
        refuse = false;
        EXPECT_TRUE(ko_vcl::close_box(f));
    });
    // A form closed by its close box ends with mrCancel.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(closes, 2);
}

TEST(Modal, WithoutHandlerOrLeftOpenTheFormEndsCancelled) {
    TestForm form(nullptr);
    int closes = 0;
    form.OnClose = TCloseEvent([&](TObject*, TCloseAction& action) {
        ++closes;
        action = caNone; // even a refusing form must not hang
    });
    // With no handler, ShowModal calls OnClose and closes the form as cancelled, without waiting,
    // even though OnClose answers caNone.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    {
        ko_vcl::scoped_modal_handler h([](TCustomForm*) {});
        // A handler that leaves the form open ends the same way.
        EXPECT_EQ(form.ShowModal(), mrCancel);
    }
    EXPECT_EQ(closes, 2);
    form.Show();
    // A form already shown without being modal cannot be shown modally.
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

// A note of the class library (a modal form without a handler) is one line
// of std::cerr, inserted whole, as a message box without a handler is.
TEST(Modal, ANoteIsOneLineOfStdCerr) {
    TestForm form(nullptr);
    form.Caption = "Form";
    cerr_taken err;
    EXPECT_EQ(form.ShowModal(), mrCancel);
    // The whole note, caption included, arrives in one insertion.
    EXPECT_EQ("ko_vcl: no modal handler: form \"Form\" closed as cancelled\n", err.str());
    EXPECT_EQ(1, err.insertions);
}

TEST(Modal, NestedFormsReachTheHandlerInTurn) {
    TestForm outer(nullptr);
    std::vector<TCustomForm*> seen;
    int inner_result = -1;
    // The inner form is shown modally from within the click, so the handler is entered again for
    // it while its call for the outer form is still running.
    outer.plain->OnClick = TNotifyEvent([&](TObject*) {
        TestForm inner(nullptr);
        inner_result = inner.ShowModal();
    });
    ko_vcl::scoped_modal_handler h([&](TCustomForm* f) {
        seen.push_back(f);
        if (f == &outer) {
            EXPECT_TRUE(ko_vcl::click(outer.plain));
            EXPECT_TRUE(ko_vcl::click(outer.ok));
        } else {
            EXPECT_FALSE(ko_vcl::click(outer.ok)); // behind the inner modal form
            // Only the inner form's OK button is reachable; it returns mrOk to the click handler,
            // after which the outer call goes on.
            EXPECT_TRUE(ko_vcl::click(static_cast<TestForm*>(f)->ok));
        }
    });
    // seen holds the outer form first, then the inner one, whose address cannot be checked because
    // it lived only inside the click.
    EXPECT_EQ(outer.ShowModal(), mrOk);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &outer);
    EXPECT_EQ(inner_result, mrOk);
}

TEST(Modal, FreeOnCloseReleasesLaterUnlessDeletedFirst) {
    g_live_forms = 0;
    auto free_on_close = [](TObject*, TCloseAction& a) { a = caFree; };
    // Every modal form here is closed by its close box, which lets OnClose answer caFree.
    ko_vcl::scoped_modal_handler h([](TCustomForm* f) { ko_vcl::close_box(f); });
    auto* released = new TestForm(nullptr);
    released->OnClose = TCloseEvent(free_on_close);
    released->ShowModal();
    EXPECT_EQ(g_live_forms, 1); // not while its modal call runs
    // The pending release is carried out when messages are processed.
    ko_vcl::process_messages();
    EXPECT_EQ(g_live_forms, 0);
    auto* deleted = new TestForm(nullptr);
    deleted->OnClose = TCloseEvent(free_on_close);
    deleted->ShowModal();
    delete deleted; // the pending release of a deleted form does nothing
    ko_vcl::process_messages();
    EXPECT_EQ(g_live_forms, 0);
    auto* plain = new TestForm(nullptr); // a form that is not modal
    plain->OnClose = TCloseEvent(free_on_close);
    plain->Show();
    EXPECT_TRUE(ko_vcl::close_box(plain)); // released after the action
    // A form that is not modal is freed by close_box itself, so the count is zero without any
    // message processing.
    EXPECT_EQ(g_live_forms, 0);
}

TEST(Modal, ExceptionFromTheHandlerLeavesTheModalState) {
    TestForm form(nullptr);
    ko_vcl::scoped_modal_handler h([](TCustomForm*) { throw Exception("handler"); });
    // The handler's exception leaves ShowModal, but the form is hidden and the modal state cleared
    // first, so no later modal call finds a stale active form.
    EXPECT_THROW(form.ShowModal(), Exception);
    EXPECT_FALSE(form.Visible);
    EXPECT_FALSE(form.Modal);
    EXPECT_EQ(ko_vcl::active_modal_form(), nullptr);
}

TEST(Dialogs, SaveDialogAsksBeforeOverwriteAndRefusesReadOnly) {
    char tmpl[] = "/tmp/ko_vcl_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    String dir = tmpl;
    // Paths are written with backslashes, and native_path turns them into paths the host can open;
    // locked is then made read-only.
    String existing = dir + "\\old.shp", locked = dir + "\\locked.shp";
    for (const String& name : {existing, locked})
        std::fclose(std::fopen(ko_win::native_path(name).c_str(), "w"));
    ::chmod(ko_win::native_path(locked).c_str(), 0444);

    TComponent owner(nullptr);
    auto* d = new TSaveDialog(&owner);
    // ofHideReadOnly is on by default; the next line adds the overwrite question and the refusal
    // of read-only files.
    EXPECT_TRUE(d->Options->Contains(ofHideReadOnly));
    d->Options = d->Options << ofOverwritePrompt << ofNoReadOnlyReturn;
    // The handler hands these names out in turn, one each time Execute asks; a refused name makes
    // Execute ask again.
    std::vector<String> answers{locked, existing, existing, dir + "\\new"};
    size_t round = 0;
    ko_vcl::scoped_file_dialog_handler fh([&](TOpenDialog* dialog, bool save) {
        EXPECT_TRUE(save);
        dialog->FileName = answers[round++];
        return true;
    });
    std::vector<UINT> boxes;
    int yes_after = 1;
    auto previous = ko_win::set_message_box_handler([&](const ko_win::message_box_call& c) {
        boxes.push_back(c.type);
        // Only YES/NO boxes count down yes_after, so the first question gets IDNO and the second
        // IDYES; any other box gets IDNO without touching the count.
        return (c.type & MB_YESNO) && yes_after-- == 0 ? IDYES : IDNO;
    });
    EXPECT_TRUE(d->Execute()); // locked refused, old: no, then yes
    EXPECT_EQ(d->FileName, existing);
    // Three boxes: one for the read-only file, then two overwrite questions.
    EXPECT_EQ(boxes.size(), 3u);
    ko_win::set_message_box_handler(previous);
    // Skips to the fourth answer, a file that does not exist.
    round = 3;
    EXPECT_TRUE(d->Execute()); // a new name passes without a question
    EXPECT_EQ(d->FileName, dir + "\\new");
    {
        ko_vcl::scoped_file_dialog_handler cancel([](TOpenDialog*, bool) { return false; });
        EXPECT_FALSE(d->Execute());
    }
    // Clears the file dialog handler so that Execute runs with none.
    ko_vcl::set_file_dialog_handler(nullptr);
    // Silences the boxes shown while no handler is set.
    quiet_boxes quiet;
    EXPECT_FALSE(d->Execute()); // no handler: cancelled
    // Write permission is restored first so that the read-only file can be removed.
    std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str());
}

TEST(Help, HelpContextGoesToTheHandler) {
    int asked = -1;
    {
        ko_vcl::scoped_help_handler h([&](int context) {
            asked = context;
            return true;
        });
        // HelpContext hands the number to the handler and returns the handler's answer.
        EXPECT_TRUE(Application->HelpContext(1234));
    }
    EXPECT_EQ(asked, 1234);
    EXPECT_FALSE(Application->HelpContext(1)); // no handler
}
