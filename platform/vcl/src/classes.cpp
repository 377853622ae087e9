// Objects, components with owners, and string lists.
#include <algorithm>
#include <cctype>

#include "classes.hpp"

TObject::~TObject() = default;

void TPersistent::Assign(TPersistent* source) {
    (void)source;
    // The base accepts no source at all. TStrings and TMargins handle their own kind and fall back
    // to this for anything else.
    throw EConvertError("Cannot assign to this object");
}

namespace {
// Only what std::isalnum reports as a letter or digit, plus '_', passes, and the first character
// must not be a digit. SetName lets an empty name through before it gets here.
bool is_identifier(const String& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}
} // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Children are deleted from the back. Each child has owner_ cleared before delete, so its own
    // destructor does not call RemoveComponent on the list being emptied here.
    destroying_ = true;
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(const String& name) {
    if (name == name_)
        return;
    // An empty name skips both the identifier check and the sibling check. Duplicates are found
    // through the owner's FindComponent, which compares with SameText, so "Panel1" and "PANEL1"
    // clash.
    if (!name.empty() && !is_identifier(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    if (!name.empty() && owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::GetComponent(int index) const {
    if (index < 0 || index >= GetComponentCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return components_[static_cast<size_t>(index)];
}

int TComponent::GetComponentIndex() const {
    if (!owner_)
        return -1;
    auto& c = owner_->components_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

TComponent* TComponent::FindComponent(const String& name) const {
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    // The name clash is checked before the component leaves its old owner, so a throw leaves it
    // where it was.
    if (!component->name_.empty() && FindComponent(component->name_))
        throw EComponentError("A component named " + component->name_ + " already exists");
    // A component sits in only one owner's list, so it is detached from any previous owner before
    // it is appended here.
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
    // owner_ is cleared only when it points here, so a call for a component this list does not
    // hold leaves its real owner link alone.
    if (component->owner_ == this)
        component->owner_ = nullptr;
}

void TComponent::SetParentComponent(TComponent*) {}

bool TComponent::ReadProperty(const String&, const ko_vcl::form_value&) {
    return false;
}

void TComponent::publish_field(const String& name, std::function<bool(TComponent*)> setter) {
    published_fields_[UpperCase(name)] = std::move(setter);
}

void TComponent::publish_method(const String& name, std::any handler) {
    published_methods_[UpperCase(name)] = std::move(handler);
}

bool TComponent::SetPublishedField(const String& name, TComponent* component) {
    auto it = published_fields_.find(UpperCase(name));
    // Keys are stored in upper case, so lookups ignore ASCII case. A name with no registered
    // setter counts as success; otherwise the setter's result is returned.
    return it == published_fields_.end() || it->second(component);
}

const std::any* TComponent::FindPublishedMethod(const String& name) const {
    auto it = published_methods_.find(UpperCase(name));
    return it == published_methods_.end() ? nullptr : &it->second;
}

// --- TStrings

void TStrings::Put(int index, const String& s) {
    // The base writes an item as Delete then Insert, so a subclass only has to provide those two.
    // TStringList overrides this with a direct assignment.
    Check(index, GetCount());
    Delete(index);
    Insert(index, s);
}

int TStrings::Add(const String& s) {
    int n = GetCount();
    // An append is an Insert at the current count, and that count is the new item's index: a list
    // of 3 returns 3.
    Insert(n, s);
    return n;
}

void TStrings::AddStrings(TStrings* strings) {
    for (int i = 0; i < strings->GetCount(); ++i)
        Add(strings->Get(i));
}

int TStrings::IndexOf(const String& s) const {
    for (int i = 0; i < GetCount(); ++i)
        if (AnsiSameText(Get(i), s))
            return i;
    return -1;
}

void TStrings::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TStrings*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself returns early; otherwise Clear would empty the source before it
    // is read.
    if (other == this)
        return;
    std::vector<String> copy;
    for (int i = 0; i < other->GetCount(); ++i)
        copy.push_back(other->Get(i));
    Clear();
    for (const String& s : copy)
        Add(s);
}

String TStrings::GetText() const {
    String r;
    for (int i = 0; i < GetCount(); ++i)
        r += Get(i) + "\r\n";
    return r;
}

void TStrings::SetText(const String& text) {
    Clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == String::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, end - start));
        // CR LF, a lone CR or a lone LF each end one line. "a\r\nb\nc" gives a, b, c; "a\r\n"
        // gives only "a", because a closing break adds no empty item; "\n\n" gives two empty
        // items.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

void TStrings::Error(int index) const {
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

String TStringList::Get(int index) const {
    Check(index, GetCount());
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const String& s) {
    Check(index, GetCount());
    items_[static_cast<size_t>(index)] = s;
}

void TStringList::Insert(int index, const String& s) {
    // Index may equal the count, which appends; anything outside 0..count raises EStringListError
    // through Error.
    if (index < 0 || index > GetCount())
        Error(index);
    items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index) {
    Check(index, GetCount());
    items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(const String& s) const {
    // A case-sensitive list compares bytes with ==. Otherwise it uses the base's AnsiSameText
    // search.
    if (!CaseSensitive)
        return TStrings::IndexOf(s);
    for (int i = 0; i < GetCount(); ++i)
        if (items_[static_cast<size_t>(i)] == s)
            return i;
    return -1;
}
