// The user actions and handlers of the stand-in (ko_vcl_standin.h).
#include <set>
#include <vector>

#include "internal.h"
#include "ko_vcl_hub.h"
#include "ko_vcl_standin.h"

namespace ko_vcl {

modal_handler set_modal_handler(modal_handler handler) {
    // Each setter installs the new handler and returns the previous one, so a caller can put it
    // back afterwards.
    modal_handler previous = std::move(hub::modal_handler());
    hub::modal_handler() = std::move(handler);
    return previous;
}

file_dialog_handler set_file_dialog_handler(file_dialog_handler handler) {
    file_dialog_handler previous = std::move(hub::file_dialog_handler());
    hub::file_dialog_handler() = std::move(handler);
    return previous;
}

help_handler set_help_handler(help_handler handler) {
    help_handler previous = std::move(hub::help_handler());
    hub::help_handler() = std::move(handler);
    return previous;
}

TCustomForm* active_modal_form() {
    auto& s = hub::modal_stack();
    // The form pushed last on the modal stack is the active one.
    return s.empty() ? nullptr : s.back();
}

bool can_reach(TControl* control) {
    if (!control)
        return false;
    TControl* top = control;
    // Every control up the parent chain must be visible and enabled.
    for (TControl* p = control; p; p = p->GetParent()) {
        if (!p->GetVisible() || !p->GetEnabled())
            return false;
        top = p;
    }
    auto* form = dynamic_cast<TCustomForm*>(top);
    if (form && form->ko_closed())
        return false;
    TCustomForm* modal = active_modal_form();
    // While a modal form is active, only controls whose top parent is that form can be reached.
    return !modal || top == modal;
}

void process_messages() {
    detail::process_releases();
}

namespace {

// One user action: the action itself, an exception of its handlers shown as
// the message loop shows it, then the modal loop's turn.
template <class F> bool act(TControl* control, F action) {
    // An unreachable control gets no action and returns false.
    if (!can_reach(control))
        return false;
    // The form is looked up before the action, which may change the control.
    TCustomForm* form = GetParentForm(control);
    try {
        action();
    } catch (...) {
        // Handler exceptions are passed to Application->HandleException, so the action still
        // returns true.
        Application->HandleException(control);
    }
    // Controls without a form still get pending releases processed.
    if (form)
        form->ko_after_user_action();
    else
        detail::process_releases();
    return true;
}

bool in_range(int index, int count) {
    return index >= 0 && index < count;
}

} // namespace

bool click(TControl* control) {
    return act(control, [control] { control->ko_user_click(); });
}

bool pick(TCustomComboBox* combo, int index) {
    // The index is checked here so act never sees an invalid row.
    if (!combo || !in_range(index, combo->GetItems()->GetCount()))
        return false;
    return act(combo, [combo, index] { combo->ko_user_pick(index); });
}

bool pick(TCustomComboBox* combo, const String& text) {
    if (!combo)
        return false;
    TStrings* items = combo->GetItems();
    std::vector<int> exact, alike;
    for (int i = 0; i < items->GetCount(); ++i) {
        if (items->Get(i) == text)
            exact.push_back(i);
        if (AnsiSameText(items->Get(i), text))
            alike.push_back(i);
    }
    // A user who sees two items of the text cannot tell which one is meant.
    const std::vector<int>& named = exact.empty() ? alike : exact;
    return named.size() == 1 && pick(combo, named.front());
}

bool type_text(TCustomEdit* edit, const String& text) {
    // A read-only edit refuses typing.
    if (!edit || edit->GetReadOnly())
        return false;
    return act(edit, [edit, &text] { edit->ko_user_type(text); });
}

bool select_row(TCustomListBox* list, int index) {
    if (!list || !in_range(index, list->GetCount()))
        return false;
    return act(list, [list, index] { list->ko_user_select(index); });
}

bool open_row(TCustomListBox* list, int index) {
    if (!list || !in_range(index, list->GetCount()))
        return false;
    return act(list, [list, index] { list->ko_user_open(index); });
}

bool toggle_check(TCheckListBox* list, int index) {
    if (!list || !in_range(index, list->GetCount()))
        return false;
    return act(list, [list, index] { list->ko_user_toggle(index); });
}

bool toggle_selected_check(TCheckListBox* list) {
    if (!list || list->GetItemIndex() < 0)
        return false;
    return act(list, [list] { list->ko_user_toggle_selected(); });
}

bool choose_tab(TPageControl* pages, TTabSheet* page) {
    // The page must belong to this control and its tab must be visible.
    if (!pages || !page || page->GetPageControl() != pages || !page->TabVisible)
        return false;
    return act(pages, [pages, page] { pages->ko_user_choose(page); });
}

bool close_box(TCustomForm* form) {
    return act(form, [form] { form->ko_user_close(); });
}

bool open_folder(TDirectoryListBox* list, const String& folder) {
    // The folder must exist before the list is asked to open it.
    if (!list || !DirectoryExists(folder))
        return false;
    return act(list, [list, &folder] { list->ko_user_open_folder(folder); });
}

std::vector<TComponent*> components_of(TComponent* root) {
    std::vector<TComponent*> out;
    std::set<TComponent*> seen;
    std::vector<TComponent*> todo{root};
    while (!todo.empty()) {
        TComponent* c = todo.back();
        todo.pop_back();
        // The seen set lists a component that is both owned and parented only once. The root
        // itself is left out.
        if (!c || !seen.insert(c).second)
            continue;
        if (c != root)
            out.push_back(c);
        std::vector<TComponent*> next;
        for (int i = 0; i < c->GetComponentCount(); ++i)
            next.push_back(c->GetComponent(i));
        if (auto* w = dynamic_cast<TWinControl*>(c))
            for (int i = 0; i < w->GetControlCount(); ++i)
                next.push_back(w->GetControl(i));
        // Pushed in reverse, so popping visits children in their original order, depth-first.
        todo.insert(todo.end(), next.rbegin(), next.rend());
    }
    return out;
}

TButton* find_button(TComponent* root, const String& caption) {
    for (TComponent* c : components_of(root))
        if (auto* b = dynamic_cast<TButton*>(c))
            if (b->GetText() == caption)
                return b;
    return nullptr;
}

} // namespace ko_vcl
