// Tables as other GIS tools write them, through the host: number columns of
// every width copied into a new class whole, a value no column can hold
// refused naming where it came from, and texts read in the code page the
// .cpg names under each name the tools write there.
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
                 const std::vector<std::vector<std::string>>& records, const char* cpg = nullptr) {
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

TComInterface<IField> field_at(IClass* c, LONG index) {
    TComInterface<IFields> fields;
    c->get_Fields(&fields);
    TComInterface<IField> field;
    fields->get_Field(index, &field);
    return field;
}

// A new line class "copy" in the folder with the field of a class at index
// added, as the build copies a layer's fields into its output.
TComInterface<IFeatureClass> copy_class(const std::string& folder, IFeatureClass* source,
                                        LONG index) {
    TComInterface<IFeatureClass> target;
    open_workspace(folder)->CreateFeatureClass(bstr("copy"), make_fields(esriGeometryPolyline, {}),
                                               nullptr, nullptr, esriFTSimple, bstr("Shape"),
                                               bstr(""), &target);
    EXPECT_EQ(S_OK, target->AddField(field_at(source, index)));
    return target;
}

// A new feature of the target with a line, and the value of the source
// feature's field at index put into its field at target_index, as the
// build copies a value: the put's result.
HRESULT copy_value(IFeature* source, LONG index, IFeatureClass* target, LONG target_index,
                   TComInterface<IFeature>& copy) {
    target->CreateFeature(&copy);
    copy->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
    VARIANT value;
    VariantInit(&value);
    source->get_Value(index, &value);
    const HRESULT put = copy->put_Value(target_index, value);
    VariantClear(&value);
    return put;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

} // namespace

// A number column's field holds every value the column's width can hold:
// a short integer up to four digits, an integer up to nine (postcodes of
// five digits, 40000 among them), a double what is wider or has decimals.
// Copied into a new class, the column keeps its width and decimals and
// every value; a value that needs more than the width with all its
// decimals (1.5e8 in GDAL's N(24,15), an exponent's form in N(19,11)) is
// written with as many fewer as the width needs, as GDAL writes it.
TEST(HostTableFields, ColumnsOfEveryWidthCopyEveryValueTheyHold) {
    const struct {
        column col;
        esriFieldType type;
        std::vector<std::string> given, written;
    } cases[] = {
        {{"N4", 'N', 4, 0}, esriFieldTypeSmallInteger, {"9999", "-999"}, {"9999", "-999"}},
        {{"ZIP", 'N', 5, 0},
         esriFieldTypeInteger,
         {"40000", "99999", "-9999"},
         {"40000", "99999", "-9999"}},
        {{"N9", 'N', 9, 0},
         esriFieldTypeInteger,
         {"999999999", "-99999999"},
         {"999999999", "-99999999"}},
        {{"N10", 'N', 10, 0},
         esriFieldTypeDouble,
         {"9999999999", "-999999999"},
         {"9999999999", "-999999999"}},
        {{"AREA_M2", 'N', 24, 15},
         esriFieldTypeDouble,
         {"150000000.000000000000000", "-150000000.00000000000000", "3.250000000000000"},
         {"150000000.00000000000000", "-150000000.0000000000000", "3.250000000000000"}},
        {{"F19", 'F', 19, 11},
         esriFieldTypeDouble,
         {"1.50000000000e+008", "2.50000000000e-001"},
         {"150000000.000000000", "0.25000000000"}},
        {{"N10_2", 'N', 10, 2},
         esriFieldTypeDouble,
         {"-123456.78", "99999999.9"},
         {"-123456.78", "99999999.9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col.name);
        temp_folder dir;
        std::vector<std::vector<std::string>> records;
        for (const std::string& text : c.given)
            records.push_back({text.substr(0, static_cast<size_t>(c.col.width))});
        write_table(dir.file("source"), {c.col}, records);
        {
            auto source = open_class(dir.path(), "source");
            ASSERT_TRUE(source.IsBound());
            esriFieldType type = esriFieldTypeString;
            field_at(source, 2)->get_Type(&type);
            EXPECT_EQ(c.type, type);
            auto target = copy_class(dir.path(), source, 2);
            for (LONG oid = 0; oid < static_cast<LONG>(c.given.size()); ++oid) {
                TComInterface<IFeature> feature, copy;
                ASSERT_EQ(S_OK, source->GetFeature(oid, &feature));
                EXPECT_EQ(S_OK, copy_value(feature, 2, target, 2, copy))
                    << ko_win::take_error_description();
                EXPECT_EQ(S_OK, copy->Store()) << ko_win::take_error_description();
            }
        }
        DBFHandle dbf = DBFOpen(dir.file("copy.dbf").c_str(), "rb");
        ASSERT_NE(nullptr, dbf);
        char name[12] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf, 0, name, &width, &decimals);
        EXPECT_EQ(c.col.name, std::string(name));
        EXPECT_EQ(c.col.width, width);
        EXPECT_EQ(c.col.decimals, decimals);
        ASSERT_EQ(static_cast<int>(c.written.size()), DBFGetRecordCount(dbf));
        for (size_t r = 0; r < c.written.size(); ++r)
            EXPECT_EQ(c.written[r], trimmed(DBFReadStringAttribute(dbf, static_cast<int>(r), 0)));
        DBFClose(dbf);
    }
}

// A value that even without decimals takes more than its field's width, or
// that is no value of the field's type, is refused as it is put, and the
// reason names the value, the field and its file, and, for a value read
// from a feature just before, that feature's object and file and field.
TEST(HostTableFields, AValueTheFieldCannotHoldIsRefusedNamingWhereItCameFrom) {
    temp_folder dir;
    write_table(dir.file("source"), {{"BIG", 'F', 19, 11}, {"ZIP", 'N', 5, 0}},
                {{"1.00000000000e+000", "40000"}, {"1.00000000000e+030", "40001"}});
    auto source = open_class(dir.path(), "source");
    ASSERT_TRUE(source.IsBound());
    auto target = copy_class(dir.path(), source, 2);
    TComInterface<IFeature> feature, copy;
    ASSERT_EQ(S_OK, source->GetFeature(1, &feature));
    EXPECT_EQ(DISP_E_OVERFLOW, copy_value(feature, 2, target, 2, copy));
    EXPECT_EQ("the value 1e+30 of object 1 of " + dir.file("source") +
                  ".shp, field BIG, does not fit the field BIG of " + dir.file("copy") +
                  ".shp: it takes 31 characters without decimals, and the field is 19 wide",
              ko_win::take_error_description());
    // Put into a short integer four digits wide, the value read last is
    // named by its object too; a value that was read from none is named
    // by itself alone.
    auto other = make<IFieldEdit>(CLSID_Field);
    other->put_Name(bstr("ZIP"));
    other->put_Type(esriFieldTypeSmallInteger);
    other->put_Precision(4);
    ASSERT_EQ(S_OK, target->AddField(other));
    EXPECT_EQ(DISP_E_OVERFLOW, copy_value(feature, 3, target, 3, copy));
    EXPECT_EQ("the value 40001 of object 1 of " + dir.file("source") +
                  ".shp, field ZIP, does not suit the field ZIP of " + dir.file("copy") +
                  ".shp, a short integer",
              ko_win::take_error_description());
    VARIANT value = text_variant("deep");
    EXPECT_FAILED(copy->put_Value(2, value));
    VariantClear(&value);
    EXPECT_EQ("the value \"deep\" does not suit the field BIG of " + dir.file("copy") +
                  ".shp, a double",
              ko_win::take_error_description());
    value = long_variant(12345);
    EXPECT_EQ(DISP_E_OVERFLOW, copy->put_Value(3, value));
    EXPECT_EQ("the value 12345 does not fit the field ZIP of " + dir.file("copy") +
                  ".shp: it takes 5 characters without decimals, and the field is 4 wide",
              ko_win::take_error_description());
    // Nothing was put: the feature is stored with both fields empty, no
    // value cut short standing in them.
    EXPECT_EQ(S_OK, copy->Store());
    copy = nullptr;
    feature = nullptr;
    target = nullptr;
    source = nullptr;
    DBFHandle dbf = DBFOpen(dir.file("copy.dbf").c_str(), "rb");
    ASSERT_NE(nullptr, dbf);
    ASSERT_EQ(1, DBFGetRecordCount(dbf));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 0, 0));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 0, 1));
    DBFClose(dbf);
}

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
        {"GB18030", "\"GB18030\""},
        {"BIG5", "\"BIG5\""},
        {"KOI8-X", "\"KOI8-X\""},
        {"ISO-8859-12", "\"ISO-8859-12\""},
        {"1249", "\"1249\""},
        {"UTF-16", "\"UTF-16\""},
        {"CP1258", "\"CP1258\""},
        {"\xEF\xBB\xBF"
         "1251",
         "\"\\xEF\\xBB\\xBF1251\""},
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
        EXPECT_EQ("cannot open the shapefile " + dir.file(name) + ".shp: its code page file " +
                      dir.file(name) + ".cpg names " + c.quoted +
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
        {20866, "KOI8-R", u8"Юрские глины"}, {28595, "88595", u8"Юрские глины"},
        {1251, "1251", u8"Юрские глины"},    {28591, "88591", u8"Rémich"},
        {1252, "1252", u8"Rémich"},          {CP_UTF8, "UTF-8", u8"Юрские Rémich"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpg);
        ASSERT_TRUE(ko_win::set_ansi_code_page(c.code_page));
        temp_folder dir;
        {
            TComInterface<IFeatureClass> made;
            open_workspace(dir.path())
                ->CreateFeatureClass(
                    bstr("texts"),
                    make_fields(esriGeometryPolyline, {{"NAME", esriFieldTypeString}}), nullptr,
                    nullptr, esriFTSimple, bstr("Shape"), bstr(""), &made);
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
