// Properties of the class library's stand-in. The class library's classes
// expose their state as properties (panel->Width = 200; int i =
// combo->ItemIndex;); here a property is a small member object bound to its
// owner that reads through a getter and writes through a setter, so that
// assignments keep their side effects (a new width realigns the parent).
// A property converts to its value; take the value for anything else:
// String s = panel->Caption; s.c_str().
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace ko_vcl::detail {

// Only implicit conversions reach a setter.
template <class T, class V> T convert_to(V&& value) {
    T result = std::forward<V>(value);
    return result;
}

template <class M> struct getter_traits;
template <class O, class R> struct getter_traits<R (O::*)() const> {
    using owner = O;
    using type = std::decay_t<R>;
};
template <class M> struct indexed_getter_traits;
template <class O, class R, class I> struct indexed_getter_traits<R (O::*)(I) const> {
    using owner = O;
    using type = std::decay_t<R>;
    using index = std::decay_t<I>;
};

} // namespace ko_vcl::detail

// A property read by Get (T (O::*)() const) and written by Set (void
// (O::*)(T) or void (O::*)(const T&)); without Set it is read-only.
template <auto Get, auto Set = nullptr> class TProperty {
    using traits = ko_vcl::detail::getter_traits<decltype(Get)>;
    using O = typename traits::owner;
    using T = typename traits::type;
    static constexpr bool writable = !std::is_same_v<decltype(Set), std::nullptr_t>;

public:
    explicit TProperty(O* owner) : owner_(owner) {}
    TProperty(const TProperty&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T get() const { return (owner_->*Get)(); }

    template <class V> TProperty& operator=(V&& value) {
        static_assert(writable, "read-only property");
        if constexpr (writable)
            (owner_->*Set)(convert(std::forward<V>(value)));
        return *this;
    }
    TProperty& operator=(const TProperty& other) { return *this = other.get(); }

    template <class U = T, std::enable_if_t<std::is_arithmetic_v<U>, int> = 0>
    TProperty& operator+=(U v) {
        return *this = get() + v;
    }
    template <class U = T, std::enable_if_t<std::is_arithmetic_v<U>, int> = 0>
    TProperty& operator-=(U v) {
        return *this = get() - v;
    }
    template <class U = T, std::enable_if_t<std::is_pointer_v<U>, int> = 0> U operator->() const {
        return get();
    }
    // p->member on a value of class type (a set, a string): reads a copy.
    struct arrow {
        T value;
        const T* operator->() const { return &value; }
    };
    template <class U = T, std::enable_if_t<std::is_class_v<U>, int> = 0> arrow operator->() const {
        return arrow{get()};
    }
    // Options = Options << ofOverwritePrompt: a changed copy of the value.
    template <class V, class U = T,
              std::enable_if_t<std::is_enum_v<V> && std::is_class_v<U>, int> = 0>
    friend U operator<<(const TProperty& p, V v) {
        U value = p.get();
        value << v;
        return value;
    }

    friend bool operator==(const TProperty& p, const T& v) { return p.get() == v; }
    friend bool operator!=(const TProperty& p, const T& v) { return p.get() != v; }
    friend bool operator==(const T& v, const TProperty& p) { return p.get() == v; }
    friend bool operator!=(const T& v, const TProperty& p) { return p.get() != v; }

private:
    template <class V> static T convert(V&& v) {
        return ko_vcl::detail::convert_to<T>(std::forward<V>(v));
    }
    O* owner_;
};

// An indexed property: p[i] reads through Get (T (O::*)(I) const) and
// p[i] = v writes through Set (void (O::*)(I, T)); without Set read-only.
template <auto Get, auto Set = nullptr> class TIndexedProperty {
    using traits = ko_vcl::detail::indexed_getter_traits<decltype(Get)>;
    using O = typename traits::owner;
    using T = typename traits::type;
    using I = typename traits::index;
    static constexpr bool writable = !std::is_same_v<decltype(Set), std::nullptr_t>;

public:
    class reference {
    public:
        reference(O* owner, I index) : owner_(owner), index_(index) {}
        operator T() const { return (owner_->*Get)(index_); }
        T get() const { return (owner_->*Get)(index_); }
        template <class V> reference& operator=(V&& value) {
            static_assert(writable, "read-only property");
            if constexpr (writable)
                (owner_->*Set)(index_, convert(std::forward<V>(value)));
            return *this;
        }
        reference& operator=(const reference& other) { return *this = other.get(); }
        template <class U = T, std::enable_if_t<std::is_pointer_v<U>, int> = 0>
        U operator->() const {
            return get();
        }
        friend bool operator==(const reference& r, const T& v) { return r.get() == v; }
        friend bool operator!=(const reference& r, const T& v) { return r.get() != v; }

    private:
        template <class V> static T convert(V&& v) {
            return ko_vcl::detail::convert_to<T>(std::forward<V>(v));
        }
        O* owner_;
        I index_;
    };

    explicit TIndexedProperty(O* owner) : owner_(owner) {}
    TIndexedProperty(const TIndexedProperty&) = delete;
    TIndexedProperty& operator=(const TIndexedProperty&) = delete;

    reference operator[](I index) const { return reference(owner_, index); }

private:
    O* owner_;
};
