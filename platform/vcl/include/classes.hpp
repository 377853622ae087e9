// The class library's component core: objects, closures (method pointers
// bound to their object), components with owners, and string lists.
#pragma once

#include <any>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ko_vcl_property.h"
#include "sysset.h"
#include "sysutils.hpp"

namespace ko_vcl {
struct form_value;
}

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();
};

// A closure: a method bound to its object (the class library's event type),
// or any callable for hosts and tests. Empty when default-made. Two closures
// are equal when both are empty or both bind the same method to the same
// object; a closure made from a plain callable equals no other closure.
template <class... Args> class TClosure {
public:
    TClosure() = default;
    TClosure(std::nullptr_t) {}
    template <class C, class B, std::enable_if_t<std::is_base_of_v<B, C>, int> = 0>
    TClosure(C* object, void (B::*method)(Args...)) : data_(static_cast<B*>(object)) {
        B* target = object;
        fn_ = [target, method](Args... args) { (target->*method)(args...); };
        remember(method);
    }
    // A method that takes none of the event's arguments.
    template <class C, class B, std::enable_if_t<std::is_base_of_v<B, C>, int> = 0>
    TClosure(C* object, void (B::*method)()) : data_(static_cast<B*>(object)) {
        B* target = object;
        fn_ = [target, method](Args...) { (target->*method)(); };
        remember(method);
    }
    template <class F, std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                            !std::is_same_v<std::decay_t<F>, TClosure>,
                                        int> = 0>
    TClosure(F f) : fn_(std::move(f)) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    // Calls the closure; an empty closure does nothing.
    void operator()(Args... args) const {
        if (fn_)
            fn_(args...);
    }
    // The bound object (null for an empty closure or a plain callable).
    const void* Data() const { return data_; }

    bool operator==(const TClosure& o) const {
        if (!fn_ || !o.fn_)
            return !fn_ && !o.fn_;
        return has_code_ && o.has_code_ && data_ == o.data_ &&
               std::memcmp(code_, o.code_, sizeof code_) == 0;
    }
    bool operator!=(const TClosure& o) const { return !(*this == o); }
    bool operator==(std::nullptr_t) const { return !fn_; }
    bool operator!=(std::nullptr_t) const { return static_cast<bool>(fn_); }

private:
    template <class M> void remember(M method) {
        static_assert(sizeof(M) <= sizeof code_, "method pointer too large");
        std::memcpy(code_, &method, sizeof(M));
        has_code_ = true;
    }
    std::function<void(Args...)> fn_;
    const void* data_ = nullptr;
    unsigned char code_[2 * sizeof(void*)] = {};
    bool has_code_ = false;
};

typedef TClosure<TObject*> TNotifyEvent;

class TPersistent : public TObject {
public:
    // Copies the source's state; EConvertError when the kinds do not match.
    virtual void Assign(TPersistent* source);
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    // Frees every owned component, the last created first, then leaves the owner.
    ~TComponent() override;

    TComponent* GetOwner() const { return owner_; }
    String GetName() const { return name_; }
    // EComponentError when the name is not an identifier or a sibling has it.
    virtual void SetName(const String& name);
    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* GetComponent(int index) const; // EListError out of range
    // The position among the owner's components (-1 without owner).
    int GetComponentIndex() const;

    TProperty<&TComponent::GetOwner> Owner{this};
    TProperty<&TComponent::GetName, &TComponent::SetName> Name{this};
    TProperty<&TComponent::GetComponentCount> ComponentCount{this};
    TIndexedProperty<&TComponent::GetComponent> Components{this};
    TProperty<&TComponent::GetComponentIndex> ComponentIndex{this};
    int Tag = 0;

    // The owned component of that name, letter case ignored; null when none.
    TComponent* FindComponent(const String& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    bool Destroying() const { return destroying_; }
    bool Loading() const { return loading_; }

    // --- Form resources (the stand-in's reader, forms.hpp).
    // Makes the component a child of its parent in the resource.
    virtual void SetParentComponent(TComponent* parent);
    // Sets one property line of a form resource; false when the component has
    // no such property. Derived classes handle theirs and pass the rest on.
    virtual bool ReadProperty(const String& name, const ko_vcl::form_value& value);
    // Published members of a class loaded from a form resource: the reader
    // sets a field when it creates the component of that name, and looks
    // handlers up by the names that event lines give.
    template <class T> void PublishField(const String& name, T*& field) {
        publish_field(name, [&field](TComponent* c) {
            T* t = dynamic_cast<T*>(c);
            if (!t)
                return false;
            field = t;
            return true;
        });
    }
    template <class E> void PublishMethod(const String& name, E handler) {
        publish_method(name, std::any(std::move(handler)));
    }
    // Sets the published field of that name; false when the type does not
    // fit. A name without a field is no error.
    bool SetPublishedField(const String& name, TComponent* component);
    const std::any* FindPublishedMethod(const String& name) const;
    void SetLoading(bool loading) { loading_ = loading; }

protected:
    void MarkDestroying() { destroying_ = true; }

private:
    void publish_field(const String& name, std::function<bool(TComponent*)> setter);
    void publish_method(const String& name, std::any handler);

    TComponent* owner_ = nullptr;
    String name_;
    std::vector<TComponent*> components_;
    bool destroying_ = false;
    bool loading_ = false;
    std::map<String, std::function<bool(TComponent*)>> published_fields_;
    std::map<String, std::any> published_methods_;
};

// An ordered list of 8-bit strings. IndexOf ignores letter case in the ANSI
// code page and needs the whole text to match; an index out of range raises
// EStringListError.
class TStrings : public TPersistent {
public:
    virtual int GetCount() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& s);
    virtual void Insert(int index, const String& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const String& s);
    void Append(const String& s) { Add(s); }
    void AddStrings(TStrings* strings);
    virtual int IndexOf(const String& s) const;
    void Assign(TPersistent* source) override;
    // The lines joined, each followed by CR LF; setting splits at CR, LF or CR LF.
    String GetText() const;
    void SetText(const String& text);

    TProperty<&TStrings::GetCount> Count{this};
    TIndexedProperty<&TStrings::Get, &TStrings::Put> Strings{this};
    TProperty<&TStrings::GetText, &TStrings::SetText> Text{this};
    String operator[](int index) const { return Get(index); }

protected:
    [[noreturn]] void Error(int index) const;
    void Check(int index, int count) const {
        if (index < 0 || index >= count)
            Error(index);
    }
};

class TStringList : public TStrings {
public:
    int GetCount() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }
    int IndexOf(const String& s) const override;
    // Exact byte comparison in IndexOf instead of ignoring letter case.
    bool CaseSensitive = false;

private:
    std::vector<String> items_;
};

struct TPoint {
    int X = 0;
    int Y = 0;
};
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
inline TRect Rect(int left, int top, int right, int bottom) {
    return TRect{left, top, right, bottom};
}
