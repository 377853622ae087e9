// Variants: a counted copy of an OLE VARIANT, and its conversions to text
// and to a floating-point number with the class library's rules.
#pragma once

#include "sysutils.hpp"
#include "windows.h"

class Variant {
public:
    Variant();
    Variant(const VARIANT& v);
    Variant(const Variant& v);
    Variant(int value);
    Variant(double value);
    Variant(bool value);
    Variant(const String& value); // held as a BSTR converted from the ANSI code page
    Variant(const char* value);
    ~Variant();
    Variant& operator=(const Variant& v);

    VARTYPE Type() const { return v_.vt; }
    const VARIANT& Value() const { return v_; }
    // The number the variant holds (VarToDouble).
    operator double() const;

    static Variant Null();

private:
    VARIANT v_;
};

bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
// Empty and Null give an empty text; texts come back in the ANSI code page;
// numbers as IntToStr and FloatToStr write them; booleans "True" and
// "False"; other kinds through VariantChangeType. EVariantError when the
// variant has no text form.
String VarToStr(const Variant& v);
// Empty gives 0, a boolean -1 or 0, a text its number; EVariantError for
// Null and for what is not a number.
double VarToDouble(const Variant& v);
