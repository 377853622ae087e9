// Sets of enumeration values (the class library's "set of" types), written
// as the platform writes them: Options = Options << ofOverwritePrompt.
#pragma once

#include <bitset>
#include <initializer_list>

// Holds one bit per enumeration value from MinEl to MaxEl. Bit i stands for the value MinEl + i,
// so a Set<T, 2, 5> keeps four bits and the value 3 sits in bit 1.
template <class T, unsigned char MinEl, unsigned char MaxEl> class Set {
public:
    Set() = default;
    Set(std::initializer_list<T> elements) {
        for (T e : elements)
            *this << e;
    }

    // Values outside MinEl..MaxEl are silently ignored, so adding or removing them leaves the set
    // as it was. Both operators return the set, so calls chain as s << a << b.
    Set& operator<<(T e) {
        if (in_range(e))
            bits_.set(static_cast<int>(e) - MinEl);
        return *this;
    }
    Set& operator>>(T e) {
        if (in_range(e))
            bits_.reset(static_cast<int>(e) - MinEl);
        return *this;
    }
    // A value outside the range is never contained, and it is rejected before the bitset is
    // tested.
    bool Contains(T e) const { return in_range(e) && bits_.test(static_cast<int>(e) - MinEl); }
    bool Empty() const { return bits_.none(); }
    void Clear() { bits_.reset(); }

    // Union, intersection and difference combine the bit patterns directly and build the result
    // through the private constructor.
    Set operator+(const Set& o) const { return Set(bits_ | o.bits_); }
    Set operator*(const Set& o) const { return Set(bits_ & o.bits_); }
    Set operator-(const Set& o) const { return Set(bits_ & ~o.bits_); }
    bool operator==(const Set& o) const { return bits_ == o.bits_; }
    bool operator!=(const Set& o) const { return bits_ != o.bits_; }

private:
    using bits = std::bitset<MaxEl - MinEl + 1>;
    explicit Set(const bits& b) : bits_(b) {}
    static bool in_range(T e) {
        return static_cast<int>(e) >= MinEl && static_cast<int>(e) <= MaxEl;
    }
    bits bits_;
};
