// Tables as other GIS tools write them, through the host: texts read in the
// code page the .cpg names under each name the tools write there.
#include <shapefil.h>

#include <fstream>

#include "host_test_support.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace host_test;

namespace {

struct column {
    const char* name;
    char type; // 'N' or 'C'
    int width, decimals;
};

// base.shp, .shx and .dbf written by shapelib: a line a record, each with
// its column texts put into the table as they are (a number right-aligned,
// as dBASE writers put it), and base.cpg holding cpg unless it is null.
void write_table(const std::string& base, const std::vector<column>& columns,
                 const std::vector<std::vector<std::string>>& records,
                 const char* cpg = nullptr) {
    SHPHandle shp = SHPCreate((base + ".shp").c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreateEx((base + ".dbf").c_str(), nullptr); // no language driver
    ASSERT_TRUE(shp && dbf);
    for (const column& c : columns)
        ASSERT_LE(0, DBFAddNativeFieldType(dbf, c.name, c.type, c.width, c.decimals));
    for (size_t r = 0; r < records.size(); ++r) {
        const double x[2] = {double(r), double(r)}, y[2] = {0, 1};
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        for (size_t i = 0; i < columns.size(); ++i) {
            std::string text = records[r][i];
            if (columns[i].type == 'N')
                text.insert(0, static_cast<size_t>(columns[i].width) - text.size(), ' ');
            DBFWriteAttributeDirectly(dbf, static_cast<int>(r), static_cast<int>(i), text.data());
        }
    }
    SHPClose(shp);
    DBFClose(dbf);
    if (cpg)
        std::ofstream(base + ".cpg", std::ios::binary) << cpg;
}

TComInterface<IFeatureClass> open_class(const std::string& folder, const std::string& name) {
    TComInterface<IFeatureClass> result;
    EXPECT_EQ(S_OK, open_workspace(folder)->OpenFeatureClass(bstr(name), &result))
        << ko_win::take_error_description();
    return result;
}

} // namespace

// Texts are read in the code page the .cpg names, under the names GDAL,
// QGIS and other GIS tools write there, letter case and blanks ignored;
// without one (or with one of blanks only) the ANSI code page 1251. The
// same bytes read in any other page would give other letters: "Rémich" in
// 1251 is "Rйmich".
TEST(HostTableFields, TextsAreReadInTheCodePageTheCpgNames) {
    const std::string jurassic = u8"Юрские", cp1251 = "\xDE\xF0\xF1\xEA\xE8\xE5",
                      cp866 = "\x9E\xE0\xE1\xAA\xA8\xA5", koi8 = "\xE0\xD2\xD3\xCB\xC9\xC5",
                      iso5 = "\xCE\xE0\xE1\xDA\xD8\xD5", latin = "R\xE9mich";
    const struct {
        const char* cpg; // null: none
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8", jurassic, jurassic},
        {"utf8", jurassic, jurassic},
        {"65001", jurassic, jurassic},
        {nullptr, cp1251, jurassic},
        {"", cp1251, jurassic},
        {" \t", cp1251, jurassic},
        {"1251", cp1251, jurassic},
        {"CP1251", cp1251, jurassic},
        {"windows-1251", cp1251, jurassic},
        {"ANSI 1251", cp1251, jurassic},
        {" 1251 \r\n", cp1251, jurassic},
        {"866", cp866, jurassic},
        {"cp866", cp866, jurassic},
        {"IBM866", cp866, jurassic},
        {"KOI8-R", koi8, jurassic},
        {"koi8r", koi8, jurassic},
        {"20866", koi8, jurassic},
        {"CP20866", koi8, jurassic},
        {"ISO-8859-5", iso5, jurassic},
        {"ISO88595", iso5, jurassic},
        {"88595", iso5, jurassic},
        {"28595", iso5, jurassic},
        {"1252", latin, u8"Rémich"},
        {"WINDOWS-1252", latin, u8"Rémich"},
        {"ISO-8859-1", latin, u8"Rémich"},
        {"ISO_8859-1", latin, u8"Rémich"},
        {"88591", latin, u8"Rémich"},
        {"8859-1", latin, u8"Rémich"},
        {"LATIN1", latin, u8"Rémich"},
        {"28591", latin, u8"Rémich"},
        // Where ISO 8859-1 and -15 part: the sign of currency and the euro.
        {"ISO-8859-1", "\xA4", u8"¤"},
        {"ISO-8859-15", "\xA4", u8"€"},
        {"LATIN9", "\xA4", u8"€"},
    };
    temp_folder dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg ? std::string("\"") + c.cpg + "\"" : "no .cpg");
        const std::string name = "t" + std::to_string(n++);
        write_table(dir.file(name), {{"NAME", 'C', 20, 0}}, {{c.bytes}}, c.cpg);
        auto c_class = open_class(dir.path(), name);
        ASSERT_TRUE(c_class.IsBound());
        TComInterface<IFeature> f;
        ASSERT_EQ(S_OK, c_class->GetFeature(0, &f));
        VARIANT v;
        VariantInit(&v);
        f->get_Value(2, &v);
        ASSERT_EQ(VT_BSTR, v.vt);
        EXPECT_EQ(c.text, utf8(v.bstrVal));
    }
}

// A .cpg that names a code page the host does not read (a page of many
// bytes a letter, a name it does not know, a byte-order mark before the
// name) keeps its shapefile from opening, naming the file and the text:
// its texts are never read in a page guessed.
TEST(HostTableFields, ACpgTheHostCannotReadIsToldAndNothingIsReadByGuess) {
    const struct {
        const char* cpg;
        const char* quoted;
    } cases[] = {
        {"GB18030", "\"GB18030\""},         {"BIG5", "\"BIG5\""},
        {"KOI8-X", "\"KOI8-X\""},           {"ISO-8859-12", "\"ISO-8859-12\""},
        {"1249", "\"1249\""},               {"UTF-16", "\"UTF-16\""},
        {"CP1258", "\"CP1258\""},
        {"\xEF\xBB\xBF" "1251", "\"\\xEF\\xBB\\xBF1251\""},
    };
    temp_folder dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg);
        const std::string name = "t" + std::to_string(n++);
        write_table(dir.file(name), {{"NAME", 'C', 20, 0}}, {{"\xDE\xF0"}}, c.cpg);
        TComInterface<IFeatureClass> refused;
        EXPECT_FAILED(open_workspace(dir.path())->OpenFeatureClass(bstr(name), &refused));
        EXPECT_FALSE(refused.IsBound());
        EXPECT_EQ("cannot open the shapefile " + dir.file(name) +
                      ".shp: its code page file " + dir.file(name) + ".cpg names " + c.quoted +
                      ", a code page the host does not read, so its texts cannot be read",
                  ko_win::take_error_description());
    }
}

namespace {

struct code_page_guard {
    ~code_page_guard() { ko_win::set_ansi_code_page(1251); }
};

} // namespace

// A new table is in the ANSI code page, and its .cpg names that page so that
// GDAL reads its texts right: KOI8-R, ISO 8859 as 8859n, the Windows pages
// by their numbers, UTF-8.
TEST(HostTableFields, TheCpgOfANewTableNamesItsCodePageAsGdalReadsIt) {
    code_page_guard guard;
    const struct {
        UINT code_page;
        const char* cpg;
        const char* text;
    } cases[] = {
        {20866, "KOI8-R", u8"Юрские глины"},
        {28595, "88595", u8"Юрские глины"},
        {1251, "1251", u8"Юрские глины"},
        {28591, "88591", u8"Rémich"},
        {1252, "1252", u8"Rémich"},
        {CP_UTF8, "UTF-8", u8"Юрские Rémich"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg);
        ASSERT_TRUE(ko_win::set_ansi_code_page(c.code_page));
        temp_folder dir;
        {
            TComInterface<IFeatureClass> made;
            open_workspace(dir.path())->CreateFeatureClass(
                bstr("texts"), make_fields(esriGeometryPolyline, {{"NAME", esriFieldTypeString}}),
                nullptr, nullptr, esriFTSimple, bstr("Shape"), bstr(""), &made);
            ASSERT_TRUE(made.IsBound());
            TComInterface<IFeature> f;
            made->CreateFeature(&f);
            f->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
            VARIANT v = text_variant(c.text);
            f->put_Value(2, v);
            VariantClear(&v);
            ASSERT_EQ(S_OK, f->Store());
        }
        ko_win::set_ansi_code_page(1251);
        EXPECT_EQ(c.cpg, read_file(dir.file("texts.cpg")));
        const std::string info = run("ogrinfo -ro -al -q '" + dir.file("texts.shp") + "' 2>&1");
        EXPECT_NE(std::string::npos, info.find(std::string("NAME (String) = ") + c.text + "\n"))
            << info;
        EXPECT_EQ(std::string::npos, info.find("Warning")) << info;
    }
}
