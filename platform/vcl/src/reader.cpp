// Form descriptions (ko_vcl_form.h): parsing, the class registry, and
// reading a description into a component, from text or from a resource.
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <map>

#include "ko_vcl_form.h"
#include "ko_vcl_standin.h"
#include "ko_win_standin.h"

namespace ko_vcl {

// --- form_value

void form_value::fail() const {
    throw EReadError("Invalid property value (" + where + ")");
}

int form_value::as_int() const {
    if (kind != integer)
        fail();
    return static_cast<int>(number);
}

String form_value::as_string() const {
    if (kind != string)
        fail();
    return text;
}

// Only the identifiers true and false are accepted, in any letter case. A quoted "true" or the
// integer 1 fails.
bool form_value::as_bool() const {
    if (kind == identifier && SameText(text, "true"))
        return true;
    if (kind == identifier && SameText(text, "false"))
        return false;
    fail();
}

String form_value::as_identifier() const {
    if (kind != identifier)
        fail();
    return text;
}

// Returns the position of the name that matches, compared without case. For example, tacenter
// against {"taLeftJustify", "taRightJustify", "taCenter"} gives 2. A value that is not an
// identifier fails inside as_identifier.
int form_value::as_enum(std::initializer_list<const char*> names) const {
    int i = 0;
    for (const char* n : names) {
        if (SameText(as_identifier(), n))
            return i;
        ++i;
    }
    fail();
}

unsigned form_value::as_set(std::initializer_list<const char*> names) const {
    if (kind != set)
        fail();
    unsigned bits = 0;
    for (const String& item : items) {
        // Each item is wrapped as an identifier that carries the same where, so a bad item reports
        // the set's line through as_enum.
        form_value one;
        one.kind = identifier;
        one.text = item;
        one.where = where;
        // The name at position i sets bit i. For example, [b, a] against {"a", "b", "c"} gives 2 |
        // 1 = 3, and a repeated item sets the same bit again.
        bits |= 1u << one.as_enum(names);
    }
    return bits;
}

std::vector<String> form_value::as_list() const {
    if (kind != list)
        fail();
    return items;
}

namespace {

// --- Class registry

std::map<String, component_factory>& registry() {
    // A function-local static is built on the first call, so lookups and register_class always
    // find the built-in classes present. Keys are upper case because create and register_class
    // upper-case the names they look up.
    static std::map<String, component_factory> classes = [] {
        std::map<String, component_factory> m;
        m["TPANEL"] = [](TComponent* o) -> TComponent* { return new TPanel(o); };
        m["TLABEL"] = [](TComponent* o) -> TComponent* { return new TLabel(o); };
        m["TBUTTON"] = [](TComponent* o) -> TComponent* { return new TButton(o); };
        m["TEDIT"] = [](TComponent* o) -> TComponent* { return new TEdit(o); };
        m["TCOMBOBOX"] = [](TComponent* o) -> TComponent* { return new TComboBox(o); };
        m["TLISTBOX"] = [](TComponent* o) -> TComponent* { return new TListBox(o); };
        m["TCHECKLISTBOX"] = [](TComponent* o) -> TComponent* { return new TCheckListBox(o); };
        m["TGROUPBOX"] = [](TComponent* o) -> TComponent* { return new TGroupBox(o); };
        m["TPAGECONTROL"] = [](TComponent* o) -> TComponent* { return new TPageControl(o); };
        m["TTABSHEET"] = [](TComponent* o) -> TComponent* { return new TTabSheet(o); };
        m["TSAVEDIALOG"] = [](TComponent* o) -> TComponent* { return new TSaveDialog(o); };
        m["TOPENDIALOG"] = [](TComponent* o) -> TComponent* { return new TOpenDialog(o); };
        m["TDRIVECOMBOBOX"] = [](TComponent* o) -> TComponent* { return new TDriveComboBox(o); };
        m["TDIRECTORYLISTBOX"] = [](TComponent* o) -> TComponent* {
            return new TDirectoryListBox(o);
        };
        return m;
    }();
    return classes;
}

// --- Parsing

struct node {
    // One object block. Properties keep their text order, and children are added in the order of
    // their closing "end" lines.
    String name;
    String class_name;
    // The line of the "object" header, used in the "Class ... not found" message.
    int line = 0;
    std::vector<std::pair<String, form_value>> properties;
    std::vector<node> children;
};

[[noreturn]] void syntax(int line, const String& what) {
    throw EReadError("Form description, line " + IntToStr(line) + ": " + what);
}

// Letters, digits, underscore and dot, so a dotted name reads as one identifier.
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

class parser {
public:
    // Parses the single value that follows '=' on one property line. The line number is used only
    // in error messages.
    parser(const String& text, int line) : s_(text), line_(line) {}

    // The first non-blank character picks the kind: '"' gives a string, '[' a set of identifiers,
    // '(' a list of strings, '-' or a digit an integer, and anything else an identifier. For
    // example, [akLeft, akTop] gives a set with two items, and -12 gives the integer -12.
    form_value value() {
        form_value v;
        v.where = "line " + IntToStr(line_);
        skip();
        if (at('"')) {
            v.kind = form_value::string;
            v.text = quoted();
        } else if (at('[')) {
            v.kind = form_value::set;
            ++p_;
            // close steps over an optional comma, so [a b] and [a, b] both give two items, and []
            // gives an empty set.
            while (!close(']'))
                v.items.push_back(identifier());
        } else if (at('(')) {
            v.kind = form_value::list;
            ++p_;
            while (!close(')')) {
                skip();
                if (!at('"'))
                    syntax(line_, "a string expected in the list");
                v.items.push_back(quoted());
            }
        } else if (at('-') ||
                   (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_])))) {
            v.kind = form_value::integer;
            size_t start = p_++;
            while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_])))
                ++p_;
            v.number = std::stoll(s_.substr(start, p_ - start));
        } else {
            v.kind = form_value::identifier;
            v.text = identifier();
        }
        skip();
        // The whole rest of the line must be the value, so 5 px fails here.
        if (p_ != s_.size())
            syntax(line_, "unexpected text after the value");
        return v;
    }

private:
    bool at(char c) const { return p_ < s_.size() && s_[p_] == c; }
    void skip() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t'))
            ++p_;
    }
    // Past a separating comma; true at the closing character.
    bool close(char c) {
        skip();
        if (at(c)) {
            ++p_;
            return true;
        }
        // Reaching the end of the text before the closing character is an error, e.g. [a, b gives
        // "']' expected".
        if (p_ >= s_.size())
            syntax(line_, String("'") + c + "' expected");
        if (at(','))
            ++p_;
        return false;
    }
    String identifier() {
        skip();
        size_t start = p_;
        while (p_ < s_.size() && ident_char(s_[p_]))
            ++p_;
        // An empty value, as in "Caption =" with nothing after it, is reported here.
        if (p_ == start)
            syntax(line_, "a value expected");
        return s_.substr(start, p_ - start);
    }
    String quoted() {
        String out;
        for (++p_; p_ < s_.size() && s_[p_] != '"'; ++p_) {
            char c = s_[p_];
            if (c == '\\' && p_ + 1 < s_.size()) {
                c = s_[++p_];
                if (c == 'n')
                    c = '\n';
            }
            out += c;
        }
        if (!at('"'))
            syntax(line_, "unterminated string");
        ++p_;
        // The description is UTF-8 text, and it is converted to ANSI here.
        return ko_win::utf8_to_ansi(out);
    }

    // A reference to the constructor's text. parse passes a temporary substring, which lives until
    // the end of the full expression that calls value().
    const String& s_;
    int line_;
    size_t p_ = 0;
};

// Works line by line on trimmed lines and skips blank lines and those starting with '#'. "object
// Name: Class" opens a node, "end" closes the innermost one, and any other line is a property of
// the innermost open node. Only one top-level object is allowed.
node parse(const String& text) {
    std::vector<node> stack;
    node result;
    bool done = false;
    int line_no = 0;
    size_t pos = 0;
    // The <= also reads the last line when it has no trailing newline. A final newline only yields
    // an empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == String::npos)
            end = text.size();
        String line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_no;
        if (line.empty() || line[0] == '#')
            continue;
        if (done)
            syntax(line_no, "text after the last \"end\"");
        // The trailing space is required, so a bare "object" falls to the property branch and
        // fails there.
        if (line.compare(0, 7, "object ") == 0) {
            size_t colon = line.find(':');
            if (colon == String::npos)
                syntax(line_no, "\"object Name: Class\" expected");
            node n;
            // The name may be empty ("object : TForm1"). In that case read keeps the root's
            // current name.
            n.name = Trim(line.substr(7, colon - 7));
            n.class_name = Trim(line.substr(colon + 1));
            n.line = line_no;
            stack.push_back(n);
        } else if (line == "end") {
            if (stack.empty())
                syntax(line_no, "\"end\" without \"object\"");
            node n = stack.back();
            stack.pop_back();
            // Closing the outermost object finishes parsing. Any later non-comment line is an
            // error.
            if (stack.empty()) {
                result = n;
                done = true;
            } else {
                stack.back().children.push_back(n);
            }
        } else {
            size_t eq = line.find('=');
            if (eq == String::npos || stack.empty())
                syntax(line_no, "\"Property = value\" expected");
            String name = Trim(line.substr(0, eq));
            stack.back().properties.emplace_back(name,
                                                 parser(line.substr(eq + 1), line_no).value());
        }
    }
    // Reached with no object at all or with an object still open.
    if (!done || !stack.empty())
        syntax(line_no, "\"end\" expected");
    return result;
}

// --- Reading

class reader {
public:
    // Every created component gets root_ as its owner whatever its depth. Nesting only decides the
    // parent.
    explicit reader(TComponent* root) : root_(root) {}

    // Steps: mark the root as loading, rename it, apply its properties, create the children
    // depth-first, run the fixups that property values queued once every component exists, then
    // end loading.
    void read(const node& n) {
        begin(root_);
        // The root is renamed only when the names differ beyond letter case.
        if (!n.name.empty() && !SameText(root_->GetName(), n.name))
            root_->SetName(n.name);
        apply(root_, n);
        for (const node& child : n.children)
            create(child, root_);
        for (auto& f : fixups_)
            f();
        finish();
    }

    // If reading throws part way, this still clears the loading flag and re-enables alignment on
    // every component started. After a normal read loading_ is already empty.
    ~reader() { finish(); }

private:
    void begin(TComponent* c) {
        c->SetLoading(true);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DisableAlign();
        loading_.push_back(c);
    }
    void finish() {
        // Reverse order, so the components begun last end first and the root ends last.
        for (auto it = loading_.rbegin(); it != loading_.rend(); ++it) {
            (*it)->SetLoading(false);
            if (auto* w = dynamic_cast<TWinControl*>(*it))
                w->EnableAlign();
        }
        loading_.clear();
    }

    void create(const node& n, TComponent* parent) {
        auto it = registry().find(UpperCase(n.class_name));
        if (it == registry().end())
            throw EReadError("Class " + n.class_name + " not found (line " + IntToStr(n.line) +
                             ")");
        // The owner is always root_, while SetParentComponent below sets the visual parent.
        TComponent* c = it->second(root_);
        // Loading starts before the name and properties are set, so all of them are applied while
        // the component is loading.
        begin(c);
        c->SetName(n.name);
        // root_ must accept the new component under its name; otherwise reading stops with an
        // EReadError.
        if (!root_->SetPublishedField(n.name, c))
            throw EReadError("Field " + n.name + " is not of class " + n.class_name);
        c->SetParentComponent(parent);
        apply(c, n);
        for (const node& child : n.children)
            create(child, c);
    }

    void apply(TComponent* c, const node& n) {
        for (const auto& [name, value] : n.properties) {
            // A copy, so the root and the fixup list can be attached without changing the parsed
            // tree.
            form_value v = value;
            v.root = root_;
            v.fixups = &fixups_;
            if (!c->ReadProperty(name, v))
                throw EReadError("Property " + n.name + "." + name + " does not exist (" + v.where +
                                 ")");
        }
    }

    TComponent* root_;
    std::vector<TComponent*> loading_;
    std::vector<std::function<void()>> fixups_;
};

} // namespace

void register_class(const String& class_name, component_factory factory) {
    // Replaces any factory of the same name regardless of case, including the built-in ones.
    registry()[UpperCase(class_name)] = std::move(factory);
}

void read_form_text(const String& utf8_text, TComponent* instance) {
    // The whole text is parsed before reading starts, so a syntax error throws before any
    // component is touched.
    reader(instance).read(parse(utf8_text));
}

namespace {
HINSTANCE g_resource_instance = nullptr;
bool g_resource_instance_set = false;
// Its address lies inside the module holding this code, which lets dladdr find that module's file.
const char g_anchor = 0;
} // namespace

void set_resource_instance(HINSTANCE module) {
    g_resource_instance = module;
    // Passing null clears the setting, so the lookup below applies again.
    g_resource_instance_set = module != nullptr;
}

// Uses the module set through set_resource_instance if there is one. Otherwise it uses the module
// file holding this code, made absolute against the working directory (e.g. ./lib.so becomes
// cwd/lib.so). It falls back to GetModuleHandleA(nullptr).
HINSTANCE resource_instance() {
    if (g_resource_instance_set)
        return g_resource_instance;
    Dl_info info;
    if (dladdr(&g_anchor, &info) && info.dli_fname && *info.dli_fname) {
        String path = info.dli_fname;
        if (path[0] != '/') {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd))
                path = String(cwd) + "/" + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
        }
        if (HMODULE m = GetModuleHandleA(ko_win::ansi_path(path).c_str()))
            return m;
    }
    return GetModuleHandleA(nullptr);
}

} // namespace ko_vcl

TComponent* ReadComponentResEx(HINSTANCE module, const String& res_name, TComponent* instance) {
    HRSRC found = FindResourceA(module, res_name.c_str(), RT_RCDATA);
    HGLOBAL data = found ? LoadResource(module, found) : nullptr;
    if (!data)
        throw EResNotFound("Resource " + res_name + " not found");
    const char* text = static_cast<const char*>(LockResource(data));
    // The text is taken with the size from SizeofResource, so the resource needs no terminating
    // zero.
    ko_vcl::read_form_text(String(text, SizeofResource(module, found)), instance);
    return instance;
}

TComponent* ReadComponentRes(const String& res_name, TComponent* instance) {
    return ReadComponentResEx(ko_vcl::resource_instance(), res_name, instance);
}
