// The counted interface holder: holds one reference to an interface and
// releases it when it goes or gets another. Holders of another interface
// type convert through QueryInterface, only when they hold something; a
// failed conversion shows a message box naming the call and throws Exception.
// An interface is known to the holder through KO_INTERFACE_IID (unknwn.h).
#pragma once

#include <cstddef>
#include <type_traits>

#include "ko_exception.h"
#include "windows.h"

// Shows the message box of a failed conversion and throws Exception.
[[noreturn]] void ko_interface_conversion_failed(const char* interface_name, REFIID iid,
                                                 HRESULT result);

template <class T> class TComInterface {
public:
    TComInterface() = default;
    TComInterface(std::nullptr_t) {}
    // Takes a reference of its own (AddRef).
    TComInterface(T* p) : p_(p) {
        if (p_)
            p_->AddRef();
    }
    TComInterface(const TComInterface& other) : TComInterface(other.p_) {}
    TComInterface(TComInterface&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    template <class U, std::enable_if_t<!std::is_convertible_v<U*, T*>, int> = 0>
    TComInterface(U* p) : p_(query(p)) {}
    template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0>
    TComInterface(const TComInterface<U>& other) : TComInterface(other.get()) {}
    ~TComInterface() { Reset(); }

    TComInterface& operator=(const TComInterface& other) { return *this = other.p_; }
    TComInterface& operator=(TComInterface&& other) noexcept {
        if (this != &other) {
            Reset();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    TComInterface& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    TComInterface& operator=(T* p) {
        if (p)
            p->AddRef();
        replace(p);
        return *this;
    }
    // On a failed conversion the holder keeps what it held.
    template <class U, std::enable_if_t<!std::is_convertible_v<U*, T*>, int> = 0>
    TComInterface& operator=(U* p) {
        replace(query(p));
        return *this;
    }
    template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0>
    TComInterface& operator=(const TComInterface<U>& other) {
        return *this = other.get();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    operator T*() const { return p_; }
    bool IsBound() const { return p_ != nullptr; }
    // For out parameters: releases what is held and gives the slot.
    T** operator&() {
        Reset();
        return &p_;
    }
    // Takes over a reference without AddRef.
    void Attach(T* p) { replace(p); }
    // Gives up the reference without Release.
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void Reset() { replace(nullptr); }

    static const IID& iid() { return ko_interface_iid(static_cast<const T*>(nullptr)); }

private:
    void replace(T* p) {
        T* old = p_;
        p_ = p;
        if (old)
            old->Release();
    }
    template <class U> static T* query(U* p) {
        if (!p)
            return nullptr;
        T* result = nullptr;
        HRESULT hr = p->QueryInterface(iid(), reinterpret_cast<void**>(&result));
        if (FAILED(hr) || !result)
            ko_interface_conversion_failed(ko_interface_name(static_cast<const T*>(nullptr)), iid(),
                                           FAILED(hr) ? hr : E_NOINTERFACE);
        return result;
    }

    T* p_ = nullptr;
};
