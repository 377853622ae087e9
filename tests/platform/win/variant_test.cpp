#include <gtest/gtest.h>

#include <cmath>

#include "ko_win_standin.h"
#include "test_objects.h"
#include "windows.h"

namespace {

// Holds a VARIANT and clears it at the end of the test.
struct var {
    VARIANT v;
    var() { VariantInit(&v); }
    ~var() { VariantClear(&v); }
    // Overloaded so &x passes the inner VARIANT straight to the API calls; the wrapper's own
    // address can't be taken this way.
    VARIANT* operator&() { return &v; }
};

void set_bstr(VARIANT& v, const char16_t* text) {
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
}

std::u16string text_of(const VARIANT& v) {
    return v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"";
}

TEST(Variant, CopyOwnsItsStringAndReferences) {
    test_object object;
    var a, b;
    set_bstr(a.v, u"text");
    ASSERT_EQ(S_OK, VariantCopy(&b, &a));
    EXPECT_NE(a.v.bstrVal, b.v.bstrVal);
    EXPECT_EQ(u"text", text_of(b.v));

    var c;
    c.v.vt = VT_UNKNOWN;
    c.v.punkVal = static_cast<ITestThing*>(&object);
    object.AddRef();
    // b's string is cleared first, then the interface gets its own reference: 1 from the AddRef
    // above plus 1 for the copy makes 2.
    ASSERT_EQ(S_OK, VariantCopy(&b, &c)); // clears the string b held
    EXPECT_EQ(2u, object.refs);
    VariantClear(&b);
    VariantClear(&c);
    // test_object's Release never deletes, so a stack object can be counted down to 0 here.
    EXPECT_EQ(0u, object.refs);
    EXPECT_EQ(VT_EMPTY, c.v.vt);
}

TEST(Variant, ClearRefusesUnknownTypesAndLeavesByRefAlone) {
    var v;
    v.v.vt = 0x7F;
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&v));
    // Reset so the var's destructor meets a type it can clear.
    v.v.vt = VT_EMPTY;
    BSTR held = SysAllocString(u"mine");
    var r;
    r.v.vt = VT_BSTR | VT_BYREF;
    r.v.pbstrVal = &held;
    EXPECT_EQ(S_OK, VariantClear(&r));
    // Clearing a by-reference VARIANT leaves the referenced string alone: it still has 4
    // characters and is freed here.
    EXPECT_EQ(4u, SysStringLen(held));
    SysFreeString(held);
}

struct conversion {
    VARTYPE from;
    double value; // numeric sources
    VARTYPE to;
    HRESULT result;
    double expected; // numeric targets
};

// Types without a case, such as VT_EMPTY and VT_NULL, get only their vt over VariantInit's zeros;
// for VT_BOOL any nonzero value becomes VARIANT_TRUE.
VARIANT number(VARTYPE vt, double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
    case VT_I2:
        v.iVal = static_cast<SHORT>(value);
        break;
    case VT_I4:
        v.lVal = static_cast<LONG>(value);
        break;
    case VT_R4:
        v.fltVal = static_cast<float>(value);
        break;
    case VT_R8:
        v.dblVal = value;
        break;
    case VT_DATE:
        v.date = value;
        break;
    case VT_BOOL:
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_ERROR:
        v.scode = static_cast<SCODE>(value);
        break;
    default:
        break;
    }
    return v;
}

double numeric(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_DATE:
        return v.date;
    case VT_BOOL:
        return v.boolVal;
    default:
        return NAN;
    }
}

TEST(Variant, NumericConversionsRoundHalfToEvenAndCheckRange) {
    // Halves go to the even neighbour: 2.5 → 2, 3.5 → 4, −2.5 → −2; 40000 is above the I2 maximum
    // 32767 and 3e9 above the I4 maximum 2147483647; a true boolean reads as −1.
    const conversion table[] = {
        {VT_R8, 2.5, VT_I4, S_OK, 2},
        {VT_R8, 3.5, VT_I4, S_OK, 4},
        {VT_R8, -2.5, VT_I2, S_OK, -2},
        {VT_R8, 40000, VT_I2, DISP_E_OVERFLOW, 0},
        {VT_R8, 3e9, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_R8, 1e300, VT_R4, DISP_E_OVERFLOW, 0},
        {VT_I4, 123456, VT_R8, S_OK, 123456},
        {VT_I2, -7, VT_R4, S_OK, -7},
        {VT_BOOL, 1, VT_I4, S_OK, -1},
        {VT_I4, 5, VT_BOOL, S_OK, VARIANT_TRUE},
        {VT_R8, 0, VT_BOOL, S_OK, VARIANT_FALSE},
        {VT_EMPTY, 0, VT_R8, S_OK, 0},
        {VT_NULL, 0, VT_I4, DISP_E_TYPEMISMATCH, 0},
        {VT_ERROR, 5, VT_I4, DISP_E_TYPEMISMATCH, 0},
        {VT_I4, 5, VT_ERROR, DISP_E_TYPEMISMATCH, 0},
        {VT_DATE, 43831.5, VT_R8, S_OK, 43831.5},
        {VT_R8, 1e7, VT_DATE, DISP_E_OVERFLOW, 0},
        {VT_I4, 1, VT_NULL, DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.value << " -> " << c.to);
        VARIANT src = number(c.from, c.value);
        var dest;
        // A known value in dest shows that a failed conversion leaves it untouched.
        dest.v.vt = VT_I4;
        dest.v.lVal = 99;
        EXPECT_EQ(c.result, VariantChangeType(&dest, &src, 0, c.to));
        if (c.result == S_OK) {
            EXPECT_EQ(c.to, dest.v.vt);
            EXPECT_EQ(c.expected, numeric(dest.v));
        } else {
            EXPECT_EQ(VT_I4, dest.v.vt); // untouched
            EXPECT_EQ(99, dest.v.lVal);
        }
    }
}

TEST(Variant, TextConversions) {
    // 1/3 prints fifteen 3s; a DATE with no fraction prints no time; −1.25 is day −1, 1899-12-29,
    // with its fraction 0.25 × 24 = 6 hours counted forward, not back.
    struct {
        VARIANT src;
        USHORT flags;
        const char16_t* text;
    } table[] = {
        {number(VT_I4, -42), 0, u"-42"},
        {number(VT_R8, 0.1), 0, u"0.1"},
        {number(VT_R8, 1.0 / 3), 0, u"0.333333333333333"},
        {number(VT_R8, 1e20), 0, u"1E+20"},
        {number(VT_R4, 2.5), 0, u"2.5"},
        {number(VT_BOOL, 1), 0, u"-1"},
        {number(VT_BOOL, 1), VARIANT_ALPHABOOL, u"True"},
        {number(VT_BOOL, 0), VARIANT_ALPHABOOL, u"False"},
        {number(VT_EMPTY, 0), 0, u""},
        {number(VT_DATE, 43831), 0, u"2020-01-01"},
        {number(VT_DATE, 43831.75), 0, u"2020-01-01 18:00:00"},
        {number(VT_DATE, -1.25), 0, u"1899-12-29 06:00:00"},
    };
    for (auto& c : table) {
        SCOPED_TRACE(ko_win::utf16_to_utf8(c.text));
        var dest;
        ASSERT_EQ(S_OK, VariantChangeType(&dest, &c.src, c.flags, VT_BSTR));
        EXPECT_EQ(c.text, text_of(dest.v));
    }
    VARIANT null = number(VT_NULL, 0);
    var dest;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&dest, &null, 0, VT_BSTR));
}

TEST(Variant, TextsBecomeNumbersDatesAndBooleans) {
    // Spaces around a number are allowed, a comma is no decimal point, text to I2 rounds half to
    // even (2.5 → 2), dates are read year-first or as day.month.year, and 2020-02-30 is no real
    // day.
    struct {
        const char16_t* text;
        VARTYPE to;
        HRESULT result;
        double expected;
    } table[] = {
        {u" 12 ", VT_I4, S_OK, 12},
        {u"-3.75", VT_R8, S_OK, -3.75},
        {u"+1e3", VT_R8, S_OK, 1000},
        {u"2.5", VT_I2, S_OK, 2},
        {u"70000", VT_I2, DISP_E_OVERFLOW, 0},
        {u"1e999", VT_R8, DISP_E_OVERFLOW, 0},
        {u"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {u"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {u"true", VT_BOOL, S_OK, VARIANT_TRUE},
        {u"False", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"0", VT_BOOL, S_OK, VARIANT_FALSE},
        {u"2020-01-01", VT_DATE, S_OK, 43831},
        {u"01.01.2020 18:00", VT_DATE, S_OK, 43831.75},
        {u"2020-02-30", VT_DATE, DISP_E_TYPEMISMATCH, 0},
    };
    for (auto& c : table) {
        SCOPED_TRACE(ko_win::utf16_to_utf8(c.text));
        var src, dest;
        set_bstr(src.v, c.text);
        EXPECT_EQ(c.result, VariantChangeType(&dest, &src, 0, c.to));
        if (c.result == S_OK) {
            EXPECT_EQ(c.expected, numeric(dest.v));
        }
    }
}

TEST(Variant, ConvertsInPlaceAndThroughReferences) {
    var v;
    set_bstr(v.v, u"17");
    ASSERT_EQ(S_OK, VariantChangeType(&v, &v, 0, VT_I4)); // the string is freed
    EXPECT_EQ(17, v.v.lVal);

    double d = 2.25;
    var ref, dest;
    ref.v.vt = VT_R8 | VT_BYREF;
    ref.v.pdblVal = &d;
    // The by-reference flag is followed to d, so the text is that of 2.25.
    ASSERT_EQ(S_OK, VariantChangeType(&dest, &ref, 0, VT_BSTR));
    EXPECT_EQ(u"2.25", text_of(dest.v));
}

TEST(Variant, InterfacesConvertByQueryAndDispatchGivesItsValue) {
    test_object plain;
    test_object dispatch(31, true);
    {
        var src, dest;
        src.v.vt = VT_UNKNOWN;
        src.v.punkVal = static_cast<ITestThing*>(&plain);
        plain.AddRef();
        // plain answers no IDispatch, and without one it has no value property to give a number
        // either.
        EXPECT_EQ(E_NOINTERFACE, VariantChangeType(&dest, &src, 0, VT_DISPATCH));
        EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&dest, &src, 0, VT_I4));
    }
    EXPECT_EQ(0u, plain.refs);
    {
        var src, dest, text;
        src.v.vt = VT_DISPATCH;
        src.v.pdispVal = static_cast<IDispatch*>(&dispatch);
        dispatch.AddRef();
        // The number comes from Invoke's DISPID_VALUE property get, 31 as VT_I4, then changed to
        // VT_R8.
        ASSERT_EQ(S_OK, VariantChangeType(&dest, &src, 0, VT_R8));
        EXPECT_EQ(31.0, dest.v.dblVal);
        ASSERT_EQ(S_OK, VariantChangeType(&text, &src, 0, VT_BSTR));
        EXPECT_EQ(u"31", text_of(text.v));
        // VARIANT_NOVALUEPROP forbids reading the value property, which leaves only a type
        // mismatch.
        EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&dest, &src, VARIANT_NOVALUEPROP, VT_I4));
        ASSERT_EQ(S_OK, VariantChangeType(&dest, &src, 0, VT_UNKNOWN));
        // The conversion to VT_UNKNOWN adds a reference: 1 held by src plus 1 by dest.
        EXPECT_EQ(2u, dispatch.refs);
    }
    EXPECT_EQ(0u, dispatch.refs);
}

TEST(Variant, DatesAndSystemTimes) {
    // Fields are year, month, day of week, day, hour, minute, second and milliseconds; the day of
    // week is left 0 on input and worked out on the way back.
    SYSTEMTIME t = {2024, 2, 0, 29, 13, 30, 15, 0};
    DATE d;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &d));
    SYSTEMTIME back;
    ASSERT_TRUE(VariantTimeToSystemTime(d, &back));
    EXPECT_EQ(2024, back.wYear);
    EXPECT_EQ(2, back.wMonth);
    EXPECT_EQ(29, back.wDay);
    EXPECT_EQ(4, back.wDayOfWeek); // a Thursday
    EXPECT_EQ(13, back.wHour);
    EXPECT_EQ(30, back.wMinute);
    EXPECT_EQ(15, back.wSecond);
    t.wDay = 30;
    // 2024 is a leap year, so February 29 exists but 30 doesn't.
    EXPECT_FALSE(SystemTimeToVariantTime(&t, &d));
    ASSERT_TRUE(VariantTimeToSystemTime(0, &back));
    EXPECT_EQ(1899, back.wYear);
    EXPECT_EQ(30, back.wDay);
}

} // namespace
