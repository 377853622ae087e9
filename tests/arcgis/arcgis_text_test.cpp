// Texts and colours at the host border, and the creation of host objects.
#include "arcgis/arcgis_text.h"

#include "arcgis_test_support.h"
#include "ko_exception.h"

using namespace Esridisplay_tlb;
using namespace Esrigeometry_tlb;
using namespace arcgis_test;

// Both an empty text and a null pointer give a non-null, empty wide text.
TEST(ArcgisText, WideTextOfAnEmptyText) {
    const OLECHAR* text = to_wide_text("");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(u"", std::u16string(text));
    EXPECT_EQ(u"", std::u16string(to_wide_text(nullptr)));
}

// to_wide_text writes into one shared buffer and returns its address. Each call overwrites the
// text of the one before, so a result that must be kept has to be copied before the next call.
TEST(ArcgisText, TheSharedBufferShowsTheLastText) {
    const OLECHAR* first = to_wide_text("first text");
    const OLECHAR* second = to_wide_text("second");
    EXPECT_EQ(first, second);
    EXPECT_EQ(u"second", std::u16string(first));
}

// The buffer keeps its address as texts grow: 50 and 4096 characters still fit in place. One
// character more gives the empty text, still at the same address.
TEST(ArcgisText, TheSharedBufferKeepsItsPlaceForLongTexts) {
    const OLECHAR* first = to_wide_text("ab");
    const std::string letters(50, 'x');
    ASSERT_EQ(first, to_wide_text(letters.c_str()));
    EXPECT_EQ(std::u16string(50, u'x'), std::u16string(first));
    const std::string longest_path(4096, 'p');
    ASSERT_EQ(first, to_wide_text(longest_path.c_str()));
    EXPECT_EQ(std::u16string(4096, u'p'), std::u16string(first));
    // Longer than any path of the platform: no name, the empty text.
    ASSERT_EQ(first, to_wide_text((longest_path + "p").c_str()));
    EXPECT_EQ(u"", std::u16string(first));
}

TEST(ArcgisText, CyrillicFollowsTheAnsiCodePage) {
    EXPECT_EQ(u"Разрез", std::u16string(to_wide_text("Разрез")));
    // The code page is switched only for the conversion and set back to 1251 before the check, so
    // a failing expectation does not leave later tests on the other page.
    ASSERT_TRUE(ko_win::set_ansi_code_page(1252));
    std::u16string western = to_wide_text("\xD0\xE0");
    ko_win::set_ansi_code_page(1251);
    EXPECT_EQ(u"\u00D0\u00E0", western);
}

// Tko_host_string gives a non-null BSTR of length 0 even for an empty text. host_string_text turns
// a BSTR back into UTF-8 and gives the empty text for null.
TEST(ArcgisText, HostStringsForOneCallAndBack) {
    Tko_host_string empty("");
    ASSERT_NE(nullptr, static_cast<BSTR>(empty));
    EXPECT_EQ(0u, SysStringLen(empty));
    Tko_host_string name("Оси координат");
    EXPECT_EQ(u"Оси координат", std::u16string(name));
    EXPECT_EQ("Оси координат", host_string_text(SysAllocString(name)));
    EXPECT_EQ("", host_string_text(nullptr));
}

TEST(ArcgisText, RgbColoursKeepTheWindowsLayout) {
    // The colour value keeps the Windows layout with red in the lowest byte, so 0x0000FF has a red
    // channel of 255 and is not a null colour.
    TComInterface<IColor> red = make_rgb_color(0x0000FF);
    LONG rgb = 0, channel = 0;
    red->get_RGB(&rgb);
    EXPECT_EQ(0x0000FF, rgb);
    TComInterface<IRgbColor>(red.get())->get_Red(&channel);
    EXPECT_EQ(255, channel);
    VARIANT_BOOL null_color = VARIANT_TRUE;
    red->get_NullColor(&null_color);
    EXPECT_EQ(VARIANT_FALSE, null_color);

    TComInterface<IColor> none = make_null_color();
    none->get_NullColor(&null_color);
    EXPECT_EQ(VARIANT_TRUE, null_color);
}

// A null class id throws without any message box. A class that is made but does not give IPoint
// throws after exactly one box whose text names the interface.
TEST(ArcgisText, HostObjectsThatCannotBeMadeEndTheOperation) {
    message_boxes boxes;
    EXPECT_THROW(create_host_object<IPoint>(GUID_NULL), Exception);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_THROW(create_host_object<IPoint>(CLSID_RgbColor), Exception);
    ASSERT_EQ(1u, boxes.calls.size()) << "the holder reports the failed conversion";
    EXPECT_NE(std::string::npos, boxes.calls[0].text_utf8.find("IPoint"));
}
