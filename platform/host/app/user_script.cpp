// Reading and playing user scripts.
#include "user_script.h"

#include <cstring>
#include <iostream>
#include <set>

#include <nlohmann/json.hpp>

#include "app_support.h"
#include "build_report.h"
#include "controls/arcgis_fields_combo_box.h"
#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layers_check_list_box.h"
#include "controls/arcgis_layers_combo_box.h"
#include "controls/arcgis_objects_combo_box.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_path.h"
#include "ko_host_standin.h"
#include "profile/selvor_checks.h"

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

// A step the host refuses to perform, as it refuses input it cannot take.
class refusal : public step_failure {
public:
    using step_failure::step_failure;
};

// A step naming an item that its list lacks.
class missing_item : public step_failure {
public:
    using step_failure::step_failure;
};

// Captions of the profile dialog the player looks at itself.
const char* const apply_caption = u8"Применить";
const char* const section_folder_caption = u8"Папка разреза";
const char* const section_layer_caption = u8"Слой линии разреза";

// The user's own text in a message: control characters shown escaped, as
// in paths, so that a NUL does not cut the message short.
std::string quoted(const std::string& utf8) {
    return "\"" + ko_win::printable_text(utf8) + "\"";
}

// A text of a step as the dialog shows texts. Converted exactly or refused:
// a character the code page lacks would become '?' and match whatever else
// became '?'. The refusal of a text that the dialog shows (not a path) says
// how it shows that text, converted as the host converts a layer's name, with
// '?' for each such character: the form a step names to match it.
std::string exact_ansi(const std::string& utf8, const std::string& place, bool shown) {
    std::string ansi;
    if (ko_win::exact_ansi_text(utf8, ansi))
        return ansi;
    std::string refusal =
        place + ": the ANSI code page " + std::to_string(GetACP()) + " cannot hold " + quoted(utf8);
    if (shown)
        refusal +=
            "; the dialog shows it as " + quoted(ko_win::ansi_to_utf8(ko_win::utf8_to_ansi(utf8)));
    throw script_error(refusal);
}

bool is_path(const std::string& action) {
    return action == "file" || action == "folder";
}

// A step whose keys have all been read: the checks that need the whole step,
// and its texts as the dialog shows them.
void complete(user_step& step, const std::string& place) {
    if (step.action.empty())
        throw script_error(place + ": the step names no action");
    if (is_path(step.action) && step.value.empty())
        throw script_error(place + ": \"" + step.action + "\" takes a path");
    // No caption labels a tab: it is named by its own.
    if (step.action == "tab" && !step.in.empty())
        throw script_error(place + ": a tab is named by its own caption, not \"in\" one");
    // A path is refused here as a path option is: before anything is done.
    // It becomes the system's path only when played, from the folder then.
    if (is_path(step.action))
        try {
            refuse_control_characters(step.value);
            if (step.action == "file")
                refuse_nameless_file(step.value);
        } catch (const path_error& e) {
            throw script_error(place + ": " + e.what());
        }
    step.value_ansi = exact_ansi(step.value, place, !is_path(step.action));
    step.in_ansi = exact_ansi(step.in, place, true);
}

// One key of a step with its text value.
void add_key(user_step& step, const std::string& key, const std::string& value,
             const std::string& place) {
    // Shown as written, but on one line: the JSON text escapes C0 controls,
    // and printable_text the C1 ones it keeps.
    step.text +=
        (step.text.size() > 1 ? "," : "") +
        ko_win::printable_text(nlohmann::json(key).dump() + ":" + nlohmann::json(value).dump());
    if (key == "in") {
        // An empty caption would silently mean the form's first control.
        if (value.empty())
            throw script_error(place + ": \"in\" takes a caption");
        step.in = value;
        return;
    }
    bool known = false;
    for (const char* a : actions)
        known = known || key == a;
    if (!known)
        throw script_error(place + ": no action \"" + key + "\"");
    if (!step.action.empty())
        throw script_error(place + ": one action a step, not \"" + step.action + "\" and \"" + key +
                           "\"");
    step.action = key;
    step.value = value;
}

// Reads the steps as the parser meets them, in one pass and without a
// document tree: the work grows with the script's length alone. A key given
// twice in an object is refused at once (a tree would keep the last value and
// silently drop the first); a step that is wrong is reported once the whole
// text has proved to be JSON, so that a broken file is named as such.
class script_reader {
public:
    using json = nlohmann::json;

    explicit script_reader(const std::string& path) : f_path(path) {}

    // The steps once the whole text has been read.
    std::vector<user_step> steps() {
        if (!f_error.empty())
            throw script_error(f_error);
        return std::move(f_steps);
    }

    bool null() { return value(false); }
    bool boolean(bool) { return value(false); }
    bool number_integer(json::number_integer_t) { return value(false); }
    bool number_unsigned(json::number_unsigned_t) { return value(false); }
    bool number_float(json::number_float_t, const std::string&) { return value(false); }
    bool binary(json::binary_t&) { return value(false); }
    bool string(std::string& text) {
        if (in_step() && f_error.empty())
            guard([&] { add_key(f_steps.back(), f_key, text, place()); });
        else
            value(false);
        return true;
    }
    bool start_object(std::size_t) {
        value(true);
        f_open.push_back(true);
        f_keys.emplace_back();
        return true;
    }
    bool key(std::string& key) {
        if (!f_keys.back().insert(key).second)
            throw script_error(place() + ": \"" + key + "\" is given twice");
        f_key = key;
        return true;
    }
    bool end_object() {
        const bool step = in_step();
        f_open.pop_back();
        f_keys.pop_back();
        if (step && f_error.empty())
            guard([&] {
                f_steps.back().text += "}";
                complete(f_steps.back(), place());
            });
        return true;
    }
    bool start_array(std::size_t) {
        if (f_open.empty())
            f_list = true;
        else
            value(false);
        f_open.push_back(false);
        return true;
    }
    bool end_array() {
        f_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        throw script_error(f_path + ": no JSON: " + e.what());
    }

private:
    std::string place() const { return f_path + ": step " + std::to_string(f_step); }

    // Whether the parser is right inside a step: in an object of the list.
    bool in_step() const { return f_list && f_open.size() == 2 && f_open.back(); }

    // A value, or the start of an object or list (object tells), where it
    // stands: the script, a step, a key's value in a step, or deeper.
    bool value(bool object) {
        if (f_list && f_open.size() == 1)
            ++f_step;
        if (!f_error.empty())
            return true;
        if (f_open.empty())
            f_error = f_path + ": a script is a list of steps";
        else if (f_open.size() == 1 && object)
            f_steps.push_back(user_step{"", "", "", "{", "", ""});
        else if (f_open.size() == 1)
            f_error = place() + ": a step is an object such as {\"click\": \"Применить\"}";
        else if (in_step())
            f_error = place() + ": \"" + f_key + "\" takes a text";
        return true;
    }

    // Keeps the first failure of a step; reading goes on.
    template <class F> void guard(F&& read) {
        try {
            read();
        } catch (const script_error& e) {
            f_error = e.what();
        }
    }

    std::string f_path;
    std::vector<bool> f_open;                  // the open objects (true) and lists, outermost first
    std::vector<std::set<std::string>> f_keys; // the keys of each open object
    std::string f_key;                         // the last key read
    bool f_list = false;                       // the script is a list
    size_t f_step = 0;                         // the steps begun
    std::vector<user_step> f_steps;
    std::string f_error; // the first thing found wrong with the script
};

std::string shown(const String& ansi_text) {
    return quoted(ko_win::ansi_to_utf8(ansi_text));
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

// Controls whose text is a caption that labels other controls: labels,
// frames and captioned panels.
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

// What a caption labels, as the dialog lays out its controls: a frame (a
// group box) labels every control inside it; any other caption (a label, or
// the caption part of a captioned row) labels the row it stands in, the
// controls inside its parent. So "Папка разреза" labels the folder's edit
// and its "..." button, and not the section layer's list above it on the
// same tab.
bool labels(TControl* caption, TControl* control) {
    TControl* area = dynamic_cast<TCustomGroupBox*>(caption) ? caption : caption->GetParent();
    for (TControl* c = control; c && area; c = c->GetParent())
        if (c == area)
            return true;
    return false;
}

template <class T> bool labels_one(TControl* caption, const std::vector<T*>& controls) {
    for (T* t : controls)
        if (labels(caption, t))
            return true;
    return false;
}

// The controls of a step's kind (among `controls`) that its "in" labels, in
// the form's order: those of the first caption of that text on the form
// shown that labels any; all of them when the step names no caption. A
// caption that labels none, or that is not there, is refused, naming the
// captions that label one.
template <class T>
std::vector<T*> labelled(TCustomForm* form, const user_step& step, const std::vector<T*>& controls,
                         const std::string& kind) {
    if (step.in.empty()) {
        if (controls.empty())
            throw step_failure("the form shown has no " + kind);
        return controls;
    }
    std::set<String> seen;
    std::string captions;
    for (TControl* caption : reachable<TControl>(form)) {
        const String text = caption->GetText();
        if (!is_caption(caption) || text.empty() || !labels_one(caption, controls))
            continue;
        if (text == step.in_ansi) {
            std::vector<T*> found;
            for (T* t : controls)
                if (labels(caption, t))
                    found.push_back(t);
            return found;
        }
        if (seen.insert(text).second)
            captions += (captions.empty() ? "" : ", ") + shown(text);
    }
    throw step_failure("no " + kind + " is labelled " + quoted(step.in) +
                       " on the form shown; the captions that label one: " +
                       (captions.empty() ? "none" : captions));
}

template <class T>
T* labelled_control(TCustomForm* form, const user_step& step, const std::string& kind) {
    return labelled(form, step, reachable<T>(form), kind).front();
}

// The text of the first control of kind T, on any tab, that the caption
// (UTF-8) labels on the form; empty when there is none.
template <class T> String caption_text(TCustomForm* form, const char* caption) {
    const String wanted = ko_win::utf8_to_ansi(caption);
    std::vector<T*> controls;
    for (TComponent* c : ko_vcl::components_of(form))
        if (auto* t = dynamic_cast<T*>(c))
            controls.push_back(t);
    for (TComponent* c : ko_vcl::components_of(form)) {
        auto* label = dynamic_cast<TControl*>(c);
        if (!label || !is_caption(label) || label->GetText() != wanted)
            continue;
        for (T* t : controls)
            if (labels(label, t))
                return t->GetText();
    }
    return String();
}

// The items of a list that a step's text names: those of exactly that
// text, else those of that text with the letter case of ASCII ignored.
std::vector<int> named_items(TStrings* items, const String& text) {
    std::vector<int> named;
    for (int i = 0; i < items->Count; ++i)
        if (items->Strings[i] == text)
            named.push_back(i);
    if (named.empty())
        for (int i = 0; i < items->Count; ++i)
            if (CompareText(items->Strings[i], text) == 0)
                named.push_back(i);
    return named;
}

std::string item_list(TStrings* items) {
    std::string list;
    for (int i = 0; i < items->Count; ++i)
        list += (i ? ", " : "") + shown(items->Strings[i]);
    return list.empty() ? "none" : list;
}

// The tab a control stands on; null for one on no tab.
TTabSheet* tab_of(TControl* control) {
    for (TControl* c = control; c; c = c->GetParent())
        if (auto* tab = dynamic_cast<TTabSheet*>(c))
            return tab;
    return nullptr;
}

// What a picker's item stands for: a layer by its dataset, as two layers of
// one name differ.
std::string layer_meaning(Esricarto_tlb::ILayer* layer) {
    const std::string dataset = dataset_name(feature_layer_of(layer));
    return dataset.empty() ? "a layer without data" : "the layer of the dataset " + quoted(dataset);
}

// What an item of a list stands for, told where a step's text names
// several: the object, layer or field of a picker's item, or the picker's
// own first item that stands for none; empty for a list of plain texts. And
// how a user reaches the one meant, where another road does.
struct item_meanings {
    std::vector<std::string> meaning; // per item
    std::string reach;
};

item_meanings meanings(TCustomForm* form, TControl* list, TStrings* items) {
    item_meanings told;
    told.meaning.resize(static_cast<size_t>(items->Count));
    auto own = [&](const char* none) {
        if (!told.meaning.empty())
            told.meaning[0] = "the list's own, for no " + std::string(none);
    };
    for (TComponent* c : ko_vcl::components_of(form)) {
        if (auto* p = dynamic_cast<Tko_arcgis_objects_combo_box*>(c); p && p->f_combo_box == list) {
            own("object");
            for (int i = 0; i < p->f_ids->size() && i + 1 < items->Count; ++i)
                told.meaning[static_cast<size_t>(i) + 1] =
                    "the object of id " + std::to_string(p->f_ids->at(i));
            told.reach = "; ko_host build --section-oid takes the section line's object by its id";
        } else if (auto* p = dynamic_cast<Tko_arcgis_layers_combo_box*>(c);
                   p && p->f_combo_box == list) {
            own("layer");
            for (int i = 0; i < p->f_layers->size() && i + 1 < items->Count; ++i)
                told.meaning[static_cast<size_t>(i) + 1] = layer_meaning(p->f_layers->at(i));
            told.reach = "; give the layers names of their own in the document";
        } else if (auto* p = dynamic_cast<Tko_arcgis_layers_check_list_box*>(c);
                   p && p->f_check_list_box == list) {
            for (int i = 0; i < p->f_layers->size() && i < items->Count; ++i)
                told.meaning[static_cast<size_t>(i)] = layer_meaning(p->f_layers->at(i));
            told.reach = "; give the layers names of their own in the document";
        } else if (auto* p = dynamic_cast<Tko_arcgis_fields_combo_box*>(c);
                   p && p->f_combo_box == list) {
            own("field");
            for (int i = 1; i < items->Count; ++i)
                told.meaning[static_cast<size_t>(i)] = "a field of the layer";
        }
    }
    return told;
}

// The one item of the list that the step's text names. A text that names
// none is refused with the items there are; one that names several (two
// sections "A-A", a section "Не выбран" beside the list's own) is refused
// too, naming them: taking the first would build what the user may not
// have meant, and leave the other out of reach.
int existing_item(TCustomForm* form, TControl* list, TStrings* items, const user_step& step,
                  const std::string& where) {
    const std::vector<int> named = named_items(items, step.value_ansi);
    if (named.empty())
        throw missing_item("no item " + quoted(step.value) + " " + where +
                           "; the items: " + item_list(items));
    if (named.size() == 1)
        return named.front();
    const item_meanings told = meanings(form, list, items);
    std::string sharing;
    for (const int i : named) {
        const std::string& meaning = told.meaning[static_cast<size_t>(i)];
        sharing += (sharing.empty() ? "" : ", ") + std::string("item ") + std::to_string(i + 1) +
                   (meaning.empty() ? "" : " (" + meaning + ")");
    }
    throw step_failure(quoted(step.value) + " names " + std::to_string(named.size()) + " items " +
                       where + ", which a step cannot tell apart: " + sharing + told.reach);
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
            if (page->GetText() == step.value_ansi) {
                require(ko_vcl::choose_tab(pages, page), "choosing the tab");
                return;
            }
            tabs += (tabs.empty() ? "" : ", ") + shown(page->GetText());
        }
    throw step_failure("no tab " + quoted(step.value) +
                       "; the tabs: " + (tabs.empty() ? "none" : tabs));
}

// The "..." buttons of the rows of one kind on the form shown: a file
// name's row, whose button opens the save dialog, or a folder's row, whose
// button opens the folder picker. Which of the two a "..." opens is told by
// the row it stands in, as a user tells it by the row's caption.
template <class Row> std::vector<TButton*> browse_buttons(TCustomForm* form) {
    std::vector<TButton*> found;
    for (TButton* b : reachable<TButton>(form)) {
        bool in_row = false;
        for (TControl* c = b->GetParent(); c && !in_row; c = c->GetParent())
            in_row = dynamic_cast<Row*>(c) != nullptr;
        if (in_row && b->GetText() == "...")
            found.push_back(b);
    }
    return found;
}

// The buttons by their captions, each once, as tabs and items are listed.
std::string button_list(const std::vector<TButton*>& buttons) {
    std::set<String> seen;
    std::string list;
    for (TButton* b : buttons)
        if (seen.insert(b->GetText()).second)
            list += (list.empty() ? "" : ", ") + shown(b->GetText());
    return list.empty() ? "none" : list;
}

void click_button(TCustomForm* form, const user_step& step) {
    const std::vector<TButton*> buttons = labelled(form, step, reachable<TButton>(form), "button");
    for (TButton* b : buttons)
        if (b->GetText() == step.value_ansi) {
            require(ko_vcl::click(b), "clicking the button");
            return;
        }
    const std::string where =
        step.in.empty() ? " that a user can reach" : " labelled " + quoted(step.in);
    throw step_failure("no button " + quoted(step.value) + where + "; the buttons" + where + ": " +
                       button_list(buttons));
}

// The list picked in and the item picked.
std::pair<TCustomComboBox*, int> pick(TCustomForm* form, const user_step& step) {
    auto* combo = labelled_control<TCustomComboBox>(form, step, "drop-down list");
    const int index = existing_item(form, combo, combo->Items, step, "in the list");
    require(ko_vcl::pick(combo, index), "picking the item");
    return {combo, index};
}

void check(TCustomForm* form, const user_step& step) {
    auto* list = labelled_control<TCheckListBox>(form, step, "check list");
    const int index = existing_item(form, list, list->Items, step, "in the check list");
    if (list->Checked[index] != (step.action == "check"))
        require(ko_vcl::toggle_check(list, index), "toggling the check box");
}

void select(TCustomForm* form, const user_step& step) {
    auto* list = labelled_control<TCustomListBox>(form, step, "list");
    const int index = existing_item(form, list, list->Items, step, "in the list");
    require(ko_vcl::select_row(list, index), "clicking the row");
}

} // namespace

std::vector<user_step> read_user_script(const std::string& path) {
    std::string text;
    try {
        text = ko_host::read_regular_file(path, max_script_size);
    } catch (const ko_host::document_error& e) {
        throw script_error(path + ": cannot be read: " + e.what());
    }
    script_reader reader(path);
    nlohmann::json::sax_parse(text, &reader);
    return reader.steps();
}

std::vector<user_step> default_user_script() {
    user_step apply{"click", apply_caption, "", u8"{\"click\":\"Применить\"}", "", ""};
    complete(apply, "the default script");
    return {apply};
}

user_player::user_player(std::vector<user_step> steps, Esriframework_tlb::IApplication* application)
    : f_steps(std::move(steps)), f_application(application),
      f_modal([this](TCustomForm* form) { on_modal(form); }),
      f_file_dialog([this](TOpenDialog* d, bool save) { return on_file_dialog(d, save); }) {
    f_previous_boxes = ko_win::set_message_box_handler([this](const ko_win::message_box_call& box) {
        note_box("[" + box.caption_utf8 + "] " + box.text_utf8);
        if (box.text == msg_built)
            f_build_box = built_box;
        else if (box.text == msg_build_failed)
            f_build_box = failed_box;
        return print_message_box(box);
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
        // An interrupted click plays no further step.
        if (const int signal = ko_win::interruption()) {
            f_failure = "interrupted (" + ko_win::signal_name(signal) + ") before step " +
                        std::to_string(f_next + 1) + " " + f_steps[f_next].text;
            break;
        }
        const user_step& step = f_steps[f_next++];
        std::cout << "step " << f_next << ": " << step.text << std::endl;
        const std::string failed_step = "step " + std::to_string(f_next) + " " + step.text + ": ";
        try {
            perform(form, step);
        } catch (const missing_item& e) {
            f_failure = failed_step + e.what() + layer_elsewhere(step.value);
        } catch (const step_failure& e) {
            f_failure = failed_step + e.what();
            f_refused = dynamic_cast<const refusal*>(&e) != nullptr;
        }
    }
    if (!open(form))
        f_closed_at = f_next;
    // The signal, not what the last step then failed to do, ended the click.
    if (const int signal = ko_win::interruption();
        signal != 0 && !failed() && !f_steps.empty() && f_next == f_steps.size())
        f_failure = "interrupted (" + ko_win::signal_name(signal) + ") in step " +
                    std::to_string(f_next) + " " + f_steps[f_next - 1].text + ", the last";
    if (!failed() && open(form))
        f_failure = (form->GetText().empty() ? std::string("the dialog")
                                             : "the form " + shown(form->GetText())) +
                    " is still open after the last step" + last_boxes() + unpicked_fields(form);
    if (open(form))
        ko_vcl::close_box(form);
}

// The boxes of a step are kept until a later step shows one: a dialog left
// open by a refused Apply says why only in them.
void user_player::note_box(const std::string& text) {
    if (f_boxes_step != f_next)
        f_boxes.clear();
    f_boxes_step = f_next;
    f_boxes.push_back(text);
}

std::string user_player::last_boxes() const {
    std::string said;
    for (const std::string& box : f_boxes)
        said += " " + ko_win::printable_text(box);
    if (f_boxes.empty())
        return "";
    return (f_boxes_step ? "; step " + std::to_string(f_boxes_step) + " showed:"
                         : std::string("; the dialog showed as it opened:")) +
           said;
}

// Each field list of the form that holds a layer's fields and has none
// picked, with its tab, the step that picked "Не выбрано" in it, if the last
// pick there did, and the value fields of its layer: the Apply's refusal
// ("Не задано поле значений ...") says neither. No other cause is named: a
// list is left empty by the dialog's start-up (its default field only in a
// layer it chose by the sample's names, and only when that layer has it)
// and by a layer a step picked that lacks the field picked before, and the
// click does not follow these. Empty when every list has a field.
std::string user_player::unpicked_fields(TCustomForm* form) const {
    std::string told;
    for (TComponent* c : ko_vcl::components_of(form)) {
        auto* panel = dynamic_cast<Tko_arcgis_layer_field_panel*>(c);
        Tko_arcgis_fields_combo_box* picker = panel ? panel->f_fields_combo_box : nullptr;
        if (!picker || !picker->f_fields || !picker->f_field_name.empty() || !picker->f_combo_box)
            continue;
        TTabSheet* tab = tab_of(picker);
        TStrings* items = picker->f_combo_box->Items;
        std::string offered;
        for (int i = 1; i < items->Count; ++i) // the first is "Не выбрано"
            offered += (offered.empty() ? "" : ", ") + shown(items->Strings[i]);
        std::string by_step;
        const auto last = f_last_picks.find(picker->f_combo_box);
        if (last != f_last_picks.end() && last->second.second == 0 && items->Count > 0)
            by_step = " (step " + std::to_string(last->second.first) + " picked " +
                      shown(items->Strings[0]) + " in it)";
        TComboBox* layers =
            panel->f_layers_combo_box ? panel->f_layers_combo_box->f_combo_box : nullptr;
        const std::string layer = layers && layers->ItemIndex > 0
                                      ? " " + shown(layers->Items->Strings[layers->ItemIndex])
                                      : std::string();
        told += "; " + (tab ? "on the tab " + shown(tab->GetText()) + ", " : std::string()) +
                shown(picker->f_caption_panel ? picker->f_caption_panel->GetText() : String()) +
                " has no field picked" + by_step + "; the value fields of its layer" + layer +
                ": " + (offered.empty() ? "none" : offered);
    }
    return told;
}

// The dialog lists the layers of the focus map; a build makes the map it
// adds the focus map, so that a click on the document it saved finds the
// layers of the other maps in no list.
std::string user_player::layer_elsewhere(const std::string& name) const {
    const layer_outside_focus_map outside = find_outside_focus_map(f_application, name);
    if (outside.holders.empty())
        return "";
    return "; the dialog works on " + outside.focus_map + ", which has no layer " + quoted(name) +
           "; " + outside.holders;
}

// A step that comes after the dialog has closed cannot be played; passing
// over it would report success for a script that did not run.
void user_player::finish() {
    if (failed() || f_next >= f_steps.size())
        return;
    const user_step& step = f_steps[f_next];
    f_failure = "step " + std::to_string(f_next + 1) + " " + step.text + ": " +
                (f_closed_at ? "the dialog closed at step " + std::to_string(f_closed_at) + "; "
                             : std::string()) +
                "no form is open to play it on";
}

// Only what the click itself leaves is its host error and its record of the
// build: what an earlier call left is cleared before. A click that showed
// the box of a build's outcome (an Apply) ran a build: it is told at once,
// as ko_host build tells its own, so that no later step hides it.
void user_player::click(TCustomForm* form, const user_step& step) {
    if (step.value_ansi == ko_win::utf8_to_ansi(apply_caption))
        check_section_folder(form);
    const TComInterface<Esricarto_tlb::IMap> focus = focus_map_of(f_application);
    SetErrorInfo(0, nullptr);
    start_build_record();
    f_build_box = no_build;
    click_button(form, step);
    if (f_build_box == no_build)
        return;
    tell_build(step);
    // Told once a click: each Apply on the same map would repeat it.
    const std::string warning = degrees_warning(focus, ko_host::read_feature_classes());
    if (f_warned.insert(warning).second)
        print_warnings("click", {warning});
}

// The dialog derives its output folder from the section layer's folder while
// its folder row is empty; the row stays empty when the code page cannot
// hold that folder, and the outputs would go without a folder. Such an Apply
// is refused before it is clicked, naming the folder and the layer; a
// folder the user gave, or a section layer elsewhere, passes.
void user_player::check_section_folder(TCustomForm* form) const {
    if (Trim(caption_text<TCustomEdit>(form, section_folder_caption)).size() >= 3)
        return;
    const String layer = caption_text<TCustomComboBox>(form, section_layer_caption);
    try {
        refuse_section_folder(focus_map_of(f_application), layer);
    } catch (const path_error& e) {
        throw refusal(std::string(e.what()) +
                      "; name the folder of the outputs first, as in {\"folder\": ..., \"in\": "
                      "\"" +
                      std::string(section_folder_caption) + "\"}");
    }
}

// What the build did; a failed build's outputs that it made and could not
// complete are removed now, before a step that follows applies again. A
// build the system reported built with an output that is not whole fails
// the click.
void user_player::tell_build(const user_step& step) {
    const build_outcome outcome = finish_build_record(f_build_box == built_box);
    print_warnings("click", outcome.warnings);
    if (outcome.built) {
        print_written_outputs("click", outcome.written);
        return;
    }
    const std::string where = "step " + std::to_string(f_next) + " " + step.text;
    std::cerr << "ko_host click: " << where << ": "
              << (ko_win::interrupted_before_failure()
                      ? ko_win::interruption_reason() + " during the build"
                      : std::string("the build failed"))
              << "\n";
    if (f_failed_build.empty())
        f_failed_build = where;
    print_failed_build("click", outcome, ko_win::take_error_description());
    if (!outcome.broken.empty())
        f_failure = where + ": " + outcome.broken;
}

void user_player::perform(TCustomForm* form, const user_step& step) {
    if (step.action == "tab")
        choose_tab(form, step);
    else if (step.action == "click")
        click(form, step);
    else if (step.action == "pick") {
        const auto [list, item] = pick(form, step);
        f_last_picks[list] = {f_next, item};
    } else if (step.action == "check" || step.action == "uncheck")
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
    const bool file = step.action == "file";
    TButton* button = labelled(form, step,
                               file ? browse_buttons<Tko_arcgis_shp_fn_panel>(form)
                                    : browse_buttons<Tko_vcl_path_panel>(form),
                               file ? "\"...\" button of a file" : "\"...\" button of a folder")
                          .front();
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
            if (b->GetText() == ko_win::utf8_to_ansi(apply_caption) && ko_vcl::click(b))
                break;
        if (open(form))
            f_failure = "step " + std::to_string(f_next) + ": the folder picker did not confirm " +
                        ko_win::ansi_to_utf8(folder);
    }
    if (open(form))
        ko_vcl::close_box(form);
}

} // namespace ko_host_app
