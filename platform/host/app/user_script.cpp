// Reading and playing user scripts.
#include "user_script.h"

#include <iostream>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "app_support.h"
#include "ko_host_standin.h"

namespace ko_host_app {
namespace {

const char* const actions[] = {"tab",     "click",  "pick", "check",
                               "uncheck", "select", "file", "folder"};

// A dialog takes a few dozen steps; a script far beyond that is no script.
constexpr size_t max_script_size = 1u << 20;

// A step that cannot be performed; the message says why.
class step_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

user_step read_step(const nlohmann::ordered_json& j, const std::string& place) {
    if (!j.is_object())
        throw script_error(place + ": a step is an object such as {\"click\": \"Применить\"}");
    user_step step;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string())
            throw script_error(place + ": \"" + it.key() + "\" takes a text");
        if (it.key() == "in") {
            step.in = it.value().get<std::string>();
            continue;
        }
        bool known = false;
        for (const char* a : actions)
            known = known || it.key() == a;
        if (!known)
            throw script_error(place + ": no action \"" + it.key() + "\"");
        if (!step.action.empty())
            throw script_error(place + ": one action a step, not \"" + step.action + "\" and \"" +
                               it.key() + "\"");
        step.action = it.key();
        step.value = it.value().get<std::string>();
    }
    if (step.action.empty())
        throw script_error(place + ": the step names no action");
    if ((step.action == "file" || step.action == "folder") && step.value.empty())
        throw script_error(place + ": \"" + step.action + "\" takes a path");
    // Only now: a value nested deep would take the writer's stack.
    step.text = j.dump();
    return step;
}

std::string ansi(const std::string& utf8) {
    return ko_win::utf8_to_ansi(utf8);
}

std::string shown(const String& ansi_text) {
    return "\"" + ko_win::ansi_to_utf8(ansi_text) + "\"";
}

// A path of the script as the system sees it (app_support.h).
std::string step_path(const std::string& utf8) {
    try {
        return system_path(utf8);
    } catch (const path_error& e) {
        throw step_failure(e.what());
    }
}

bool open(TCustomForm* form) {
    return !form->ko_closed();
}

// Controls whose text is a caption that names other controls.
bool is_caption(TControl* c) {
    return !dynamic_cast<TCustomEdit*>(c) && !dynamic_cast<TCustomComboBox*>(c) &&
           !dynamic_cast<TCustomListBox*>(c) && !dynamic_cast<TTabSheet*>(c) &&
           !dynamic_cast<TCustomForm*>(c) && !dynamic_cast<TButtonControl*>(c);
}

template <class T> std::vector<T*> reachable(TComponent* root) {
    std::vector<T*> found;
    for (TComponent* c : ko_vcl::components_of(root))
        if (auto* t = dynamic_cast<T*>(c); t && ko_vcl::can_reach(t))
            found.push_back(t);
    return found;
}

// The first reachable control of kind T that fits, beside or below the
// caption "in" (the nearest one, going up from the caption), or in the whole
// form when the step names no caption.
template <class T>
T* control_for(TCustomForm* form, const user_step& step, const char* kind,
               const std::function<bool(T*)>& fits = nullptr) {
    auto first_fit = [&](TComponent* root) -> T* {
        for (T* t : reachable<T>(root))
            if (!fits || fits(t))
                return t;
        return nullptr;
    };
    if (step.in.empty()) {
        if (T* t = first_fit(form))
            return t;
        throw step_failure(std::string("the form has no ") + kind);
    }
    const String caption = ansi(step.in);
    for (TControl* holder : reachable<TControl>(form)) {
        if (!is_caption(holder) || holder->GetText() != caption)
            continue;
        for (TControl* up = holder; up; up = up->GetParent())
            if (T* t = first_fit(up))
                return t;
        throw step_failure(std::string("there is no ") + kind + " at " + shown(caption));
    }
    throw step_failure("nothing on the form shown is captioned " + shown(caption));
}

int item_index(TStrings* items, const String& text) {
    for (int i = 0; i < items->Count; ++i)
        if (items->Strings[i] == text)
            return i;
    for (int i = 0; i < items->Count; ++i)
        if (CompareText(items->Strings[i], text) == 0)
            return i;
    return -1;
}

std::string item_list(TStrings* items) {
    std::string list;
    for (int i = 0; i < items->Count; ++i)
        list += (i ? ", " : "") + shown(items->Strings[i]);
    return list.empty() ? "none" : list;
}

int existing_item(TStrings* items, const std::string& utf8, const std::string& where) {
    const int index = item_index(items, ansi(utf8));
    if (index < 0)
        throw step_failure("no item \"" + utf8 + "\" " + where +
                           "; the items: " + item_list(items));
    return index;
}

void require(bool done, const std::string& what) {
    if (!done)
        throw step_failure(what + ": a user cannot do that now");
}

void choose_tab(TCustomForm* form, const user_step& step) {
    std::string tabs;
    for (TPageControl* pages : reachable<TPageControl>(form))
        for (int i = 0; i < pages->PageCount; ++i) {
            TTabSheet* page = pages->Pages[i];
            if (!page->TabVisible)
                continue;
            if (page->GetText() == ansi(step.value)) {
                require(ko_vcl::choose_tab(pages, page), "choosing the tab");
                return;
            }
            tabs += (tabs.empty() ? "" : ", ") + shown(page->GetText());
        }
    throw step_failure("no tab \"" + step.value +
                       "\"; the tabs: " + (tabs.empty() ? "none" : tabs));
}

void click_button(TCustomForm* form, const user_step& step) {
    const String caption = ansi(step.value);
    for (TButton* b : reachable<TButton>(form))
        if (b->GetText() == caption) {
            require(ko_vcl::click(b), "clicking the button");
            return;
        }
    throw step_failure("no button \"" + step.value + "\" that a user can reach");
}

void pick(TCustomForm* form, const user_step& step) {
    auto* combo = control_for<TCustomComboBox>(form, step, "drop-down list");
    const int index = existing_item(combo->Items, step.value, "in the list");
    require(ko_vcl::pick(combo, index), "picking the item");
}

void check(TCustomForm* form, const user_step& step) {
    auto* list = control_for<TCheckListBox>(form, step, "check list");
    const int index = existing_item(list->Items, step.value, "in the check list");
    if (list->Checked[index] != (step.action == "check"))
        require(ko_vcl::toggle_check(list, index), "toggling the check box");
}

void select(TCustomForm* form, const user_step& step) {
    auto* list = control_for<TCustomListBox>(form, step, "list");
    const int index = existing_item(list->Items, step.value, "in the list");
    require(ko_vcl::select_row(list, index), "clicking the row");
}

// A parse callback that refuses a key given twice in one step: the parser
// would keep the last value and silently drop the first.
nlohmann::ordered_json::parser_callback_t no_repeated_key(const std::string& path) {
    auto open = std::make_shared<std::vector<std::set<std::string>>>(); // keys of open objects
    auto step = std::make_shared<size_t>(0);
    return [=](int depth, nlohmann::ordered_json::parse_event_t event,
               nlohmann::ordered_json& parsed) {
        using event_t = nlohmann::ordered_json::parse_event_t;
        if (event == event_t::object_start) {
            *step += depth == 1;
            open->emplace_back();
        } else if (event == event_t::object_end) {
            open->pop_back();
        } else if (event == event_t::key &&
                   !open->back().insert(parsed.get<std::string>()).second) {
            throw script_error(path + ": step " + std::to_string(*step) + ": \"" +
                               parsed.get<std::string>() + "\" is given twice");
        }
        return true;
    };
}

} // namespace

std::vector<user_step> read_user_script(const std::string& path) {
    std::string text;
    try {
        text = ko_host::read_regular_file(path, max_script_size);
    } catch (const ko_host::document_error& e) {
        throw script_error(path + ": cannot be read: " + e.what());
    }
    nlohmann::ordered_json j; // keeps each step's keys in their order, for messages
    try {
        j = nlohmann::ordered_json::parse(text, no_repeated_key(path));
    } catch (const nlohmann::json::exception& e) {
        throw script_error(path + ": no JSON: " + e.what());
    }
    if (!j.is_array())
        throw script_error(path + ": a script is a list of steps");
    std::vector<user_step> steps;
    for (size_t i = 0; i < j.size(); ++i)
        steps.push_back(read_step(j[i], path + ": step " + std::to_string(i + 1)));
    return steps;
}

std::vector<user_step> default_user_script() {
    return {user_step{"click", u8"Применить", "", u8"{\"click\":\"Применить\"}"}};
}

user_player::user_player(std::vector<user_step> steps)
    : f_steps(std::move(steps)), f_modal([this](TCustomForm* form) { on_modal(form); }),
      f_file_dialog([this](TOpenDialog* d, bool save) { return on_file_dialog(d, save); }) {
    f_previous_boxes = ko_win::set_message_box_handler([](const ko_win::message_box_call& box) {
        std::cout << "[" << box.caption_utf8 << "] " << box.text_utf8 << std::endl;
        return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK;
    });
}

user_player::~user_player() {
    ko_win::set_message_box_handler(std::move(f_previous_boxes));
}

void user_player::on_modal(TCustomForm* form) {
    if (!f_pending_folder.empty()) {
        answer_folder(form);
        return;
    }
    while (!failed() && open(form) && f_next < f_steps.size()) {
        const user_step& step = f_steps[f_next++];
        std::cout << "step " << f_next << ": " << step.text << std::endl;
        try {
            perform(form, step);
        } catch (const step_failure& e) {
            f_failure = "step " + std::to_string(f_next) + " " + step.text + ": " + e.what();
        }
    }
    if (!failed() && open(form))
        f_failure = (form->GetText().empty() ? std::string("the dialog")
                                             : "the form " + shown(form->GetText())) +
                    " is still open after the last step";
    if (open(form))
        ko_vcl::close_box(form);
}

void user_player::perform(TCustomForm* form, const user_step& step) {
    if (step.action == "tab")
        choose_tab(form, step);
    else if (step.action == "click")
        click_button(form, step);
    else if (step.action == "pick")
        pick(form, step);
    else if (step.action == "check" || step.action == "uncheck")
        check(form, step);
    else if (step.action == "select")
        select(form, step);
    else if (step.action == "file")
        browse(form, step, f_pending_file);
    else if (step.action == "folder")
        browse(form, step, f_pending_folder);
}

// Clicks the "..." button at the step's caption; the dialog it opens takes
// the pending answer.
void user_player::browse(TCustomForm* form, const user_step& step, std::string& pending) {
    auto* button = control_for<TButton>(form, step, "\"...\" button",
                                        [](TButton* b) { return b->GetText() == "..."; });
    pending = step_path(step.value);
    const bool clicked = ko_vcl::click(button);
    const bool answered = pending.empty();
    pending.clear();
    require(clicked, "clicking \"...\"");
    if (!answered && !failed())
        throw step_failure("\"...\" opened no " +
                           std::string(step.action == "file" ? "save dialog" : "folder picker"));
}

bool user_player::on_file_dialog(TOpenDialog* dialog, bool) {
    if (f_pending_file.empty()) {
        std::cout << "a file dialog that no step expects: cancelled" << std::endl;
        return false;
    }
    dialog->FileName = f_pending_file;
    f_pending_file.clear();
    return true;
}

void user_player::answer_folder(TCustomForm* form) {
    const std::string folder = f_pending_folder;
    f_pending_folder.clear();
    const auto list = reachable<TDirectoryListBox>(form);
    if (list.empty() || !ko_vcl::open_folder(list.front(), folder)) {
        f_failure = "step " + std::to_string(f_next) + ": the folder picker cannot open " +
                    ko_win::ansi_to_utf8(folder);
    } else {
        for (TButton* b : reachable<TButton>(form))
            if (b->GetText() == ansi(u8"Применить") && ko_vcl::click(b))
                break;
        if (open(form))
            f_failure = "step " + std::to_string(f_next) + ": the folder picker did not confirm " +
                        ko_win::ansi_to_utf8(folder);
    }
    if (open(form))
        ko_vcl::close_box(form);
}

} // namespace ko_host_app
