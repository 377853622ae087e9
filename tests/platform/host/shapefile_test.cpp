// Shapefile workspaces through the host: classes created and opened, features
// stored and searched, values of every kind, read back by shapelib and ogrinfo.
#include <shapefil.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host_test_support.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace host_test;

namespace {

TComInterface<IFeatureClass> create_class(IFeatureWorkspace* workspace, const std::string& name,
                                          IFields* fields, const char* shape_field = "Shape") {
    TComInterface<IFeatureClass> result;
    workspace->CreateFeatureClass(bstr(name), fields, nullptr, nullptr, esriFTSimple,
                                  bstr(shape_field), bstr(""), &result);
    return result;
}

TComInterface<IFeatureClass> open_class(const std::string& folder, const std::string& name) {
    TComInterface<IFeatureClass> result;
    EXPECT_EQ(S_OK, open_workspace(folder)->OpenFeatureClass(bstr(name), &result));
    return result;
}

LONG find(IClass* c, const char* name) {
    LONG index = -1;
    c->FindField(bstr(name), &index);
    return index;
}

TComInterface<IFeature> store_line(IFeatureClass* c, double x) {
    TComInterface<IFeature> f;
    c->CreateFeature(&f);
    f->putref_Shape(shape(esriGeometryPolyline, {{x, 0, x, 1}}));
    EXPECT_EQ(S_OK, f->Store());
    return f;
}

std::string field_name(DBFHandle dbf, int i, int* width = nullptr, int* decimals = nullptr) {
    char name[12] = {};
    int w = 0, d = 0;
    DBFGetFieldInfo(dbf, i, name, &w, &d);
    if (width)
        *width = w;
    if (decimals)
        *decimals = d;
    return name;
}

// base.shp, .shx and .dbf written by shapelib: three lines from (i, 0) to
// (i, 1), each with its ABS 10 * (i + 1).
void write_lines(const std::string& base) {
    SHPHandle shp = SHPCreate((base + ".shp").c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    DBFAddField(dbf, "ABS", FTInteger, 9, 0);
    for (int i = 0; i < 3; ++i) {
        const double x[2] = {double(i), double(i)}, y[2] = {0, 1};
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        DBFWriteIntegerAttribute(dbf, i, 0, 10 * (i + 1));
    }
    SHPClose(shp);
    DBFClose(dbf);
}

} // namespace

TEST(HostShapefile, ASearchGivesEveryFeatureOnceInRecordOrder) {
    temp_folder dir;
    {
        auto workspace = open_workspace(dir.path());
        auto c = create_class(workspace, "lines.shp",
                              make_fields(esriGeometryPolyline, {{"N", esriFieldTypeInteger}}));
        ASSERT_TRUE(c.IsBound());
        LONG n = find(c, "n");
        ASSERT_EQ(2, n);
        for (LONG i = 0; i < 25; ++i) {
            TComInterface<IFeature> f;
            c->CreateFeature(&f);
            f->putref_Shape(shape(esriGeometryPolyline, {{double(i), 0, double(i), 1}}));
            f->put_Value(n, long_variant(i * 10));
            ASSERT_EQ(S_OK, f->Store());
            LONG oid = -1;
            f->get_OID(&oid);
            EXPECT_EQ(i, oid);
        }
    }
    auto c = open_class(dir.path(), "lines");
    LONG count = 0;
    c->FeatureCount(nullptr, &count);
    EXPECT_EQ(25, count);
    TComInterface<IFeatureCursor> cursor;
    ASSERT_EQ(S_OK, c->Search(nullptr, VARIANT_FALSE, &cursor));
    LONG n = -1;
    cursor->FindField(bstr("N"), &n);
    std::vector<LONG> oids, values;
    TComInterface<IFeature> f;
    while (cursor->NextFeature(&f) == S_OK && f) {
        LONG oid = -1;
        f->get_OID(&oid);
        oids.push_back(oid);
        VARIANT v;
        f->get_Value(n, &v);
        values.push_back(v.lVal);
        EXPECT_EQ((std::vector<std::vector<double>>{{double(oid), 0, double(oid), 1}}),
                  host_parts(TComInterface<IGeometry>([&] {
                      TComInterface<IGeometry> s;
                      f->get_Shape(&s);
                      return s;
                  }())));
    }
    ASSERT_EQ(25u, oids.size());
    for (LONG i = 0; i < 25; ++i) {
        EXPECT_EQ(i, oids[i]);
        EXPECT_EQ(i * 10, values[i]);
    }
    EXPECT_EQ(S_FALSE, cursor->NextFeature(&f));
    EXPECT_FALSE(f.IsBound());
}

TEST(HostShapefile, ValuesOfEveryKindRoundTripAndReadBackElsewhere) {
    temp_folder dir;
    SYSTEMTIME day = {};
    day.wYear = 2021;
    day.wMonth = 3;
    day.wDay = 4;
    DATE date = 0;
    SystemTimeToVariantTime(&day, &date);
    {
        auto c = create_class(open_workspace(dir.path()), "values",
                              make_fields(esriGeometryPolyline, {{"I", esriFieldTypeInteger},
                                                                 {"S", esriFieldTypeSmallInteger},
                                                                 {"D", esriFieldTypeDouble},
                                                                 {"T", esriFieldTypeString, 20},
                                                                 {"W", esriFieldTypeDate}}));
        TComInterface<IFeature> f;
        c->CreateFeature(&f);
        f->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR; // converted to the field's kind
        v.bstrVal = SysAllocString(u"123456");
        EXPECT_EQ(S_OK, f->put_Value(2, v));
        VariantClear(&v);
        f->put_Value(3, long_variant(-7));
        v.vt = VT_R8;
        v.dblVal = 3.25;
        f->put_Value(4, v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(ko_win::utf8_to_utf16("Разлом").c_str());
        f->put_Value(5, v);
        VariantClear(&v);
        v.vt = VT_DATE;
        v.date = date;
        f->put_Value(6, v);
        v.vt = VT_R8;
        v.dblVal = 1e6;
        EXPECT_EQ(DISP_E_OVERFLOW, f->put_Value(3, v)) << "a small integer holds no million";
        ASSERT_EQ(S_OK, f->Store());
        TComInterface<IFeature> empty;
        c->CreateFeature(&empty);
        ASSERT_EQ(S_OK, empty->Store());
    }
    auto c = open_class(dir.path(), "values");
    TComInterface<IFeature> f;
    ASSERT_EQ(S_OK, c->GetFeature(0, &f));
    VARIANT v;
    f->get_Value(2, &v);
    EXPECT_EQ(VT_I4, v.vt);
    EXPECT_EQ(123456, v.lVal);
    // A short integer's column is five digits wide, which an integer holds
    // (up to 99999): the column opened again is an integer's.
    f->get_Value(3, &v);
    EXPECT_EQ(VT_I4, v.vt);
    EXPECT_EQ(-7, v.lVal);
    f->get_Value(4, &v);
    EXPECT_EQ(VT_R8, v.vt);
    EXPECT_EQ(3.25, v.dblVal);
    f->get_Value(5, &v);
    EXPECT_EQ(VT_BSTR, v.vt);
    EXPECT_EQ("Разлом", ko_win::utf16_to_utf8(v.bstrVal));
    VariantClear(&v);
    f->get_Value(6, &v);
    EXPECT_EQ(VT_DATE, v.vt);
    EXPECT_EQ(date, v.date);

    TComInterface<IFeature> empty;
    c->GetFeature(1, &empty);
    TComInterface<IGeometry> no_shape;
    empty->get_Shape(&no_shape);
    EXPECT_FALSE(no_shape.IsBound());
    for (LONG i : {2, 3, 4, 6}) {
        empty->get_Value(i, &v);
        EXPECT_EQ(VT_NULL, v.vt) << i;
    }
    c = nullptr;
    f = nullptr;
    empty = nullptr;

    // The table as shapelib sees it: columns, code page and values.
    DBFHandle dbf = DBFOpen(dir.file("values.dbf").c_str(), "rb");
    ASSERT_NE(nullptr, dbf);
    const struct {
        const char* name;
        char type;
        int width, decimals;
    } columns[] = {{"I", 'N', 9, 0},
                   {"S", 'N', 5, 0},
                   {"D", 'N', 24, 15},
                   {"T", 'C', 20, 0},
                   {"W", 'D', 8, 0}};
    ASSERT_EQ(5, DBFGetFieldCount(dbf));
    for (int i = 0; i < 5; ++i) {
        int width = 0, decimals = 0;
        EXPECT_EQ(columns[i].name, field_name(dbf, i, &width, &decimals));
        EXPECT_EQ(columns[i].type, DBFGetNativeFieldType(dbf, i));
        EXPECT_EQ(columns[i].width, width);
        EXPECT_EQ(columns[i].decimals, decimals);
    }
    EXPECT_EQ(123456, DBFReadIntegerAttribute(dbf, 0, 0));
    EXPECT_EQ(-7, DBFReadIntegerAttribute(dbf, 0, 1));
    EXPECT_EQ(3.25, DBFReadDoubleAttribute(dbf, 0, 2));
    EXPECT_EQ("\xD0\xE0\xE7\xEB\xEE\xEC", std::string(DBFReadStringAttribute(dbf, 0, 3)));
    EXPECT_EQ("20210304", std::string(DBFReadStringAttribute(dbf, 0, 4)));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 1, 0));
    DBFClose(dbf);
    EXPECT_EQ("1251", read_file(dir.file("values.cpg")));

    std::string info = run("ogrinfo -ro -al " + dir.file("values.shp") + " 2>&1");
    EXPECT_NE(std::string::npos, info.find("Feature Count: 2")) << info;
    EXPECT_NE(std::string::npos, info.find("T (String) = Разлом")) << info;
    EXPECT_NE(std::string::npos, info.find("I (Integer) = 123456")) << info;
    EXPECT_NE(std::string::npos, info.find("W (Date) = 2021/03/04")) << info;
    EXPECT_NE(std::string::npos, info.find("LINESTRING (0 0,1 1)")) << info;
}

TEST(HostShapefile, AClassWithoutAttributesHasOnePlaceholderColumnUntilItsFirstField) {
    temp_folder dir;
    auto c =
        create_class(open_workspace(dir.path()), "bare", make_fields(esriGeometryPolyline, {}));
    ASSERT_TRUE(c.IsBound());
    TComInterface<IFields> fields;
    c->get_Fields(&fields);
    LONG count = 0;
    fields->get_FieldCount(&count);
    EXPECT_EQ(2, count);
    store_line(c, 1);
    ko_host::flush_shapefiles();
    DBFHandle dbf = DBFOpen(dir.file("bare.dbf").c_str(), "rb");
    ASSERT_EQ(1, DBFGetFieldCount(dbf));
    EXPECT_EQ("Id", field_name(dbf, 0));
    EXPECT_EQ(1, DBFGetRecordCount(dbf));
    DBFClose(dbf);

    auto t = make<IFieldEdit>(CLSID_Field);
    t->put_Name(bstr("T"));
    t->put_Type(esriFieldTypeInteger);
    ASSERT_EQ(S_OK, c->AddField(t));
    EXPECT_EQ(2, find(c, "T"));
    store_line(c, 2);
    c = nullptr;
    dbf = DBFOpen(dir.file("bare.dbf").c_str(), "rb");
    ASSERT_EQ(1, DBFGetFieldCount(dbf));
    EXPECT_EQ("T", field_name(dbf, 0));
    EXPECT_EQ(2, DBFGetRecordCount(dbf));
    // The placeholder's wider records left nothing behind the end marker:
    // header of one column (32 + 32 + 1), two records of 1 + 9 bytes, marker.
    EXPECT_EQ(65 + 2 * 10 + 1, std::filesystem::file_size(dir.file("bare.dbf")));
    DBFClose(dbf);
    std::string info = run("ogrinfo -ro -al -so " + dir.file("bare.shp") + " 2>&1");
    EXPECT_NE(std::string::npos, info.find("Feature Count: 2")) << info;
}

// Only the object-id field is not editable; the shape field is, as a host's are.
TEST(HostShapefile, ObjectIdsComeWithStoringAndTheirFieldsAreNotEditable) {
    temp_folder dir;
    auto c = create_class(open_workspace(dir.path()), "ids",
                          make_fields(esriGeometryPolyline, {{"NAME", esriFieldTypeString}}));
    TComInterface<IFields> fields;
    c->get_Fields(&fields);
    for (LONG i = 0; i < 3; ++i) {
        TComInterface<IField> field;
        fields->get_Field(i, &field);
        VARIANT_BOOL editable = VARIANT_FALSE;
        field->get_Editable(&editable);
        EXPECT_EQ(i == 0 ? VARIANT_FALSE : VARIANT_TRUE, editable) << i;
    }
    TComInterface<IFeature> f;
    c->CreateFeature(&f);
    LONG oid = 0, count = -1;
    f->get_OID(&oid);
    EXPECT_EQ(-1, oid);
    c->FeatureCount(nullptr, &count);
    EXPECT_EQ(0, count);
    EXPECT_FAILED(f->put_Value(0, long_variant(5)));
    EXPECT_FAILED(f->put_Value(1, long_variant(5)));
    EXPECT_EQ(E_INVALIDARG, f->putref_Shape(make<IGeometry>(CLSID_Polygon)));
    f->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
    ASSERT_EQ(S_OK, f->Store());
    f->get_OID(&oid);
    EXPECT_EQ(0, oid);
    c->FeatureCount(nullptr, &count);
    EXPECT_EQ(1, count);

    TComInterface<IFeature> again;
    c->GetFeature(0, &again);
    TComInterface<IGeometry> first, second;
    again->get_Shape(&first);
    again->get_Shape(&second);
    EXPECT_EQ(first.get(), second.get()) << "the feature's own shape object";
    EXPECT_FAILED(c->GetFeature(1, &again));
}

std::string oid_field_name(IFeatureClass* c) {
    BSTR name = nullptr;
    c->get_OIDFieldName(&name);
    return utf8(name);
}

// A shapefile has no object-id column: its object id is FID whether the class
// was created (asked for OBJECTID) or opened, so a table column OBJECTID, as
// databases export one, is an attribute field like any other.
TEST(HostShapefile, TheObjectIdHasOneNameWhetherCreatedOrOpened) {
    temp_folder dir;
    {
        auto c =
            create_class(open_workspace(dir.path()), "ids",
                         make_fields(esriGeometryPolyline, {{"OBJECTID", esriFieldTypeInteger}}));
        ASSERT_TRUE(c.IsBound());
        EXPECT_EQ("FID", oid_field_name(c));
        EXPECT_EQ(0, find(c, "FID"));
        ASSERT_EQ(2, find(c, "OBJECTID"));
        TComInterface<IFeature> f;
        c->CreateFeature(&f);
        f->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
        ASSERT_EQ(S_OK, f->put_Value(2, long_variant(12)));
        ASSERT_EQ(S_OK, f->Store());
    }
    auto reopened = open_class(dir.path(), "ids");
    EXPECT_EQ("FID", oid_field_name(reopened));
    EXPECT_EQ(0, find(reopened, "FID"));
    EXPECT_EQ(2, find(reopened, "OBJECTID"));
    TComInterface<IFeature> f;
    ASSERT_EQ(S_OK, reopened->GetFeature(0, &f));
    VARIANT v;
    f->get_Value(2, &v);
    EXPECT_EQ(12, v.lVal);
    // The reopened class takes a copy of its own fields as a new class does.
    auto copy =
        create_class(open_workspace(dir.path()), "copy", make_fields(esriGeometryPolyline, {}));
    TComInterface<IFields> fields;
    reopened->get_Fields(&fields);
    TComInterface<IField> column;
    fields->get_Field(2, &column);
    EXPECT_EQ(S_OK, copy->AddField(column));
    EXPECT_EQ(2, find(copy, "OBJECTID"));
    reopened = nullptr;
    f = nullptr;
    DBFHandle dbf = DBFOpen(dir.file("ids.dbf").c_str(), "rb");
    ASSERT_EQ(1, DBFGetFieldCount(dbf));
    EXPECT_EQ("OBJECTID", field_name(dbf, 0));
    EXPECT_EQ(12, DBFReadIntegerAttribute(dbf, 0, 0));
    DBFClose(dbf);
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string shape_field_name(IFeatureClass* c) {
    BSTR name = nullptr;
    c->get_ShapeFieldName(&name);
    return utf8(name);
}

LONG long_value(IFeature* f, LONG index) {
    VARIANT v;
    VariantInit(&v);
    f->get_Value(index, &v);
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_I2 ? v.iVal : -999;
}

// A table column named like the object id or the shape keeps its name and
// its values, and the name finds it; the host's own fields take the first
// free name of theirs. The names follow the columns alone, whatever their
// order: a class made column by column names its fields as the file opened
// again does (the shape's base name differs in letter case only).
TEST(HostShapefile, AColumnIsNeverShadowedByTheObjectIdOrTheShape) {
    const struct {
        std::vector<std::string> columns;
        const char* oid;
        const char* shape;
    } cases[] = {
        {{"FID"}, "FID_1", "SHAPE"},
        {{"fid", "Shape"}, "FID_1", "SHAPE_1"},
        {{"FID_1", "FID"}, "FID_2", "SHAPE"},
        {{"SHAPE_1", "shape", "FID_2"}, "FID", "SHAPE_2"},
    };
    for (const auto& c : cases) {
        const std::string label = c.columns[0] + "...";
        temp_folder dir;
        {
            auto created = create_class(open_workspace(dir.path()), "t",
                                        make_fields(esriGeometryPolyline, {}));
            TComInterface<IFeature> f;
            created->CreateFeature(&f);
            f->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
            for (size_t i = 0; i < c.columns.size(); ++i) {
                auto column = make<IFieldEdit>(CLSID_Field);
                column->put_Name(bstr(c.columns[i]));
                column->put_Type(esriFieldTypeInteger);
                ASSERT_EQ(S_OK, created->AddField(column)) << label << " " << c.columns[i];
                ASSERT_EQ(S_OK, f->put_Value(LONG(2 + i), long_variant(LONG(100 + i))));
            }
            EXPECT_EQ(c.oid, oid_field_name(created)) << label;
            EXPECT_EQ(c.shape, shape_field_name(created)) << label;
            ASSERT_EQ(S_OK, f->Store());
        }
        auto reopened = open_class(dir.path(), "t");
        EXPECT_EQ(c.oid, oid_field_name(reopened)) << label;
        EXPECT_EQ(c.shape, upper(shape_field_name(reopened))) << label;
        EXPECT_EQ(0, find(reopened, c.oid)) << label;
        EXPECT_EQ(1, find(reopened, c.shape)) << label;
        TComInterface<IFeature> f;
        ASSERT_EQ(S_OK, reopened->GetFeature(0, &f));
        EXPECT_EQ(0, long_value(f, 0)) << label << ": the object id is the record number";
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(LONG(2 + i), find(reopened, c.columns[i].c_str())) << label;
            EXPECT_EQ(LONG(100 + i), long_value(f, LONG(2 + i))) << label;
        }
        reopened = nullptr;
        f = nullptr;
        DBFHandle dbf = DBFOpen(dir.file("t.dbf").c_str(), "rb");
        ASSERT_EQ(int(c.columns.size()), DBFGetFieldCount(dbf)) << label;
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(c.columns[i], field_name(dbf, int(i))) << label;
        DBFClose(dbf);
    }
}

// A field the table cannot hold under its own name is refused, naming the
// file, the field and why, and the table stays as it was: a column cut
// short, renamed by its code page or found by another's name would lose the
// values written by the name asked for.
TEST(HostShapefile, AFieldTheTableCannotHoldUnderItsNameIsRefused) {
    temp_folder dir;
    auto c = create_class(open_workspace(dir.path()), "t",
                          make_fields(esriGeometryPolyline, {{"NAME", esriFieldTypeString}}));
    const struct {
        std::string name;
        esriFieldType type;
        std::string reason;
    } cases[] = {
        {"name", esriFieldTypeInteger, "its table has the column \"NAME\""},
        {"ABCDEFGHIJK", esriFieldTypeInteger,
         "a column's name holds at most 10 bytes, and this one takes 11"},
        {u8"Βάθος", esriFieldTypeDouble, "the code page 1251 of its table cannot hold the name"},
        {"", esriFieldTypeInteger, "a field needs a name"},
        {"RAW", esriFieldTypeBlob, "a table stores no field of the type 8"},
        {"OBJECTID", esriFieldTypeOID, "a class has one object-id field"},
    };
    for (const auto& r : cases) {
        auto field = make<IFieldEdit>(CLSID_Field);
        field->put_Name(bstr(r.name));
        field->put_Type(r.type);
        EXPECT_FAILED(c->AddField(field)) << r.name;
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos, error.find(dir.file("t.shp") + " cannot take the field \"" +
                                                r.name + "\": " + r.reason))
            << error;
    }
    // Ten Cyrillic letters are ten bytes of the table's code page.
    auto field = make<IFieldEdit>(CLSID_Field);
    field->put_Name(bstr(u8"Мощностьпл"));
    field->put_Type(esriFieldTypeDouble);
    EXPECT_EQ(S_OK, c->AddField(field));
    c = nullptr;
    DBFHandle dbf = DBFOpen(dir.file("t.dbf").c_str(), "rb");
    ASSERT_EQ(2, DBFGetFieldCount(dbf));
    EXPECT_EQ("NAME", field_name(dbf, 0));
    EXPECT_EQ(ko_win::utf8_to_ansi(u8"Мощностьпл"), field_name(dbf, 1));
    DBFClose(dbf);
}

// An index whose entries lead to the first record would give later
// features the first one's shape with their own values. Such a record is
// a read error naming the file and the record, by a search as by its id.
TEST(HostShapefile, ARecordOtherThanItsIndexEntryNamesIsAReadError) {
    temp_folder dir;
    write_lines(dir.file("lies"));
    ko_test::point_index_at_first_record(dir.file("lies.shx"));

    auto c = open_class(dir.path(), "lies");
    TComInterface<IFeatureCursor> cursor;
    ASSERT_EQ(S_OK, c->Search(nullptr, VARIANT_FALSE, &cursor));
    TComInterface<IFeature> f;
    EXPECT_EQ(S_OK, cursor->NextFeature(&f)) << "record 1 is where its entry leads";
    EXPECT_FAILED(cursor->NextFeature(&f));
    EXPECT_FALSE(f.IsBound());
    std::string error = ko_win::take_error_description();
    EXPECT_NE(std::string::npos, error.find(dir.file("lies.shp") + ", record 2")) << error;
    EXPECT_FAILED(c->GetFeature(1, &f));
    error = ko_win::take_error_description();
    EXPECT_NE(std::string::npos, error.find(dir.file("lies.shp") + ", record 2")) << error;
    EXPECT_EQ(S_OK, c->GetFeature(2, &f)) << "the last entry is the record's own";
}

// A class name is its file's name with ".shp" taken off once: "r.shp.shp"
// is the class "r.shp" of the file r.shp.shp with r.shp.shx and r.shp.dbf,
// and "a.b" the file a.b.shp beside a.shp. Other readers find the files the
// class names.
TEST(HostShapefile, AClassIsTheFileItsNameNamesWithItsExtensionTakenOffOnce) {
    temp_folder dir;
    const struct {
        const char* created;
        const char* file;
        const char* opened;
        int lines;
    } cases[] = {
        {"r.shp.shp", "r.shp", "r.shp.shp", 1},
        {"a.shp", "a", "a.SHP", 2},
        {"a.b.shp", "a.b", "a.b", 3},
    };
    for (const auto& c : cases) {
        auto created = create_class(open_workspace(dir.path()), c.created,
                                    make_fields(esriGeometryPolyline, {}));
        ASSERT_TRUE(created.IsBound()) << c.created;
        for (int i = 0; i < c.lines; ++i)
            store_line(created, i);
        EXPECT_EQ(c.file, utf8([&] {
                      BSTR name = nullptr;
                      TComInterface<IDataset>(created.get())->get_Name(&name);
                      return name;
                  }()));
    }
    EXPECT_EQ((std::vector<std::string>{"a.b.cpg", "a.b.dbf", "a.b.shp", "a.b.shx", "a.cpg",
                                        "a.dbf", "a.shp", "a.shx", "r.shp.cpg", "r.shp.dbf",
                                        "r.shp.shp", "r.shp.shx"}),
              ko_test::files_under(dir.path()));
    for (const auto& c : cases) {
        LONG count = 0;
        open_class(dir.path(), c.opened)->FeatureCount(nullptr, &count);
        EXPECT_EQ(c.lines, count) << c.opened;
        const std::string shp = dir.file(std::string(c.file) + ".shp");
        const std::string info = run("ogrinfo -ro -al -so '" + shp + "' 2>&1");
        EXPECT_NE(std::string::npos, info.find("Feature Count: " + std::to_string(c.lines)))
            << info;
    }
    auto workspace = open_workspace(dir.path());
    TComInterface<IFeatureClass> none;
    for (const char* name : {".shp", ".SHP", ""}) {
        EXPECT_FALSE(create_class(workspace, name, make_fields(esriGeometryPolyline, {}))) << name;
        EXPECT_FAILED(workspace->OpenFeatureClass(bstr(name), &none)) << name;
    }
    EXPECT_EQ(12u, ko_test::files_under(dir.path()).size());
}

// A record is read only as a shape of the file's own type (or a null
// shape), its points all in parts that start with its first: a polygon or a
// point in a file of lines, or points in no part, would be passed off as a
// line or dropped. Such a record is a read error naming the file and the
// record; the records around it read as they are.
TEST(HostShapefile, ARecordThatIsNoShapeOfItsFileIsAReadError) {
    const struct {
        size_t offset;
        uint32_t value;
        const char* fault; // none: the record reads as no shape
    } cases[] = {
        {0, SHPT_POLYGON, "its shape type 5 is not the file's own 3"},
        {0, SHPT_POINT, "its shape type 1 is not the file's own 3"},
        {0, SHPT_MULTIPOINT, "its shape type 8 is not the file's own 3"},
        {36, 0, "its 2 points are in no part"},
        {44, 1, "its first part starts at point 2"},
        {0, SHPT_NULL, nullptr},
    };
    for (const auto& c : cases) {
        temp_folder dir;
        write_lines(dir.file("lines"));
        ko_test::write_record_number(dir.file("lines.shp"), 1, c.offset, c.value);
        auto lines = open_class(dir.path(), "lines");
        ASSERT_TRUE(lines.IsBound());
        TComInterface<IFeature> f;
        EXPECT_EQ(S_OK, lines->GetFeature(0, &f));
        EXPECT_EQ(S_OK, lines->GetFeature(2, &f));
        if (!c.fault) {
            ASSERT_EQ(S_OK, lines->GetFeature(1, &f));
            TComInterface<IGeometry> shape;
            f->get_Shape(&shape);
            EXPECT_FALSE(shape.IsBound());
            continue;
        }
        EXPECT_FAILED(lines->GetFeature(1, &f)) << c.fault;
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos, error.find(dir.file("lines.shp") + ", record 2: " + c.fault))
            << error;
        TComInterface<IFeatureCursor> cursor;
        ASSERT_EQ(S_OK, lines->Search(nullptr, VARIANT_FALSE, &cursor));
        EXPECT_EQ(S_OK, cursor->NextFeature(&f));
        EXPECT_FAILED(cursor->NextFeature(&f)) << c.fault;
    }
}

// shapelib counts the records by the index alone. An index that names fewer
// records than the .shp holds, or a table of other rows than the index names
// (or than it holds itself), would lose shapes or give shapes empty or other
// values: the class does not open, and the error names the file and the
// index or table. Bytes past the .shp's length are no records.
TEST(HostShapefile, ShapesIndexAndTableThatDoNotAgreeOnTheRecordsAreARefusedRead) {
    const auto file = [](const std::string& base, const char* ext) { return base + ext; };
    const struct {
        const char* name;
        std::function<void(const std::string&)> spoil;
        std::string fault; // after the base; empty: the class opens
    } cases[] = {
        {"index", [&](const std::string& b) { ko_test::drop_last_index_entry(file(b, ".shx")); },
         ".shp: its index %.shx names 2 records, its table %.dbf has 3"},
        {"table", [&](const std::string& b) { ko_test::drop_last_table_row(file(b, ".dbf")); },
         ".shp: its index %.shx names 3 records, its table %.dbf has 2"},
        {"both",
         [&](const std::string& b) {
             ko_test::drop_last_index_entry(file(b, ".shx"));
             ko_test::drop_last_table_row(file(b, ".dbf"));
         },
         ".shp: the 2 records its index %.shx names end at byte 276, the file holds 364"},
        {"longer table",
         [&](const std::string& b) {
             DBFHandle dbf = DBFOpen(file(b, ".dbf").c_str(), "rb+");
             DBFWriteIntegerAttribute(dbf, 3, 0, 40);
             DBFClose(dbf);
         },
         ".shp: its index %.shx names 3 records, its table %.dbf has 4"},
        {"cut table",
         [&](const std::string& b) {
             std::filesystem::resize_file(file(b, ".dbf"), 65 + 2 * 10 + 4);
         },
         ".shp: its table %.dbf holds 89 bytes, less than 95 for the 3 records its header "
         "gives"},
        {"bytes past the length",
         [&](const std::string& b) { std::ofstream(file(b, ".shp"), std::ios::app) << "left"; },
         ""},
    };
    for (const auto& c : cases) {
        temp_folder dir;
        const std::string base = dir.file("lines");
        write_lines(base);
        c.spoil(base);
        TComInterface<IFeatureClass> lines;
        const HRESULT hr = open_workspace(dir.path())->OpenFeatureClass(bstr("lines"), &lines);
        if (c.fault.empty()) {
            EXPECT_EQ(S_OK, hr) << c.name;
            LONG count = 0;
            lines->FeatureCount(nullptr, &count);
            EXPECT_EQ(3, count) << c.name;
            continue;
        }
        EXPECT_FAILED(hr) << c.name;
        EXPECT_FALSE(lines.IsBound()) << c.name;
        std::string fault = "read error in " + base + c.fault;
        for (size_t at; (at = fault.find('%')) != std::string::npos;)
            fault.replace(at, 1, base);
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos, error.find(fault)) << c.name << "\n" << error;
    }
}

// A shapefile whose files are links to another's is read through them, but
// opens to be read only: the host writes through no link.
TEST(HostShapefile, AShapefileOfLinksIsReadAndNeverWrittenThrough) {
    temp_folder dir;
    std::filesystem::create_directories(dir.file("real"));
    write_lines(dir.file("real/lines"));
    std::vector<std::string> before;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        std::filesystem::create_symlink(dir.file(std::string("real/lines") + ext),
                                        dir.file(std::string("lines") + ext));
        before.push_back(read_file(dir.file(std::string("real/lines") + ext)));
    }
    auto lines = open_class(dir.path(), "lines");
    ASSERT_TRUE(lines.IsBound());
    LONG count = 0;
    lines->FeatureCount(nullptr, &count);
    EXPECT_EQ(3, count);
    TComInterface<IFeature> f;
    ASSERT_EQ(S_OK, lines->GetFeature(1, &f));
    EXPECT_EQ(E_ACCESSDENIED, f->Store());
    lines = nullptr;
    f = nullptr;
    ko_host::flush_shapefiles();
    int i = 0;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_EQ(before[size_t(i++)], read_file(dir.file(std::string("real/lines") + ext))) << ext;
}

// A class's projection file is read whole within a bound: none is an unknown
// coordinate system, a larger one than any projection is refused by name.
TEST(HostShapefile, AProjectionFileIsReadWithinItsBound) {
    temp_folder dir;
    write_lines(dir.file("lines"));
    auto lines = open_class(dir.path(), "lines");
    ASSERT_TRUE(lines.IsBound());
    lines = nullptr;
    ko_host::flush_shapefiles();
    std::ofstream(dir.file("lines.prj")) << std::string((1u << 20) + 1, ' ');
    EXPECT_FAILED(open_workspace(dir.path())->OpenFeatureClass(bstr("lines"), &lines));
    const std::string error = ko_win::take_error_description();
    EXPECT_NE(std::string::npos, error.find("the projection file " + dir.file("lines.prj") +
                                            " is larger than 1048576 bytes"))
        << error;
}

TEST(HostShapefile, WhatTheWorkspaceRefuses) {
    temp_folder dir;
    auto workspace = open_workspace(dir.path());
    auto fields = make_fields(esriGeometryPolyline, {});
    EXPECT_TRUE(create_class(workspace, "twice.shp", fields).IsBound());
    EXPECT_FALSE(create_class(workspace, "twice.shp", fields).IsBound());
    EXPECT_FALSE(create_class(workspace, "noshape.shp", fields, "Geom").IsBound());
    EXPECT_FALSE(std::filesystem::exists(dir.file("noshape.shp")));
    EXPECT_FALSE(create_class(workspace, "sub/name.shp", fields).IsBound());
    // '?' stands for a character a code page could not hold: two such names
    // would share one file.
    for (const char* name : {"a?b.shp", "a*b.shp", "a:b.shp", "a|b.shp", "a\tb.shp"})
        EXPECT_FALSE(create_class(workspace, name, fields).IsBound()) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a?b.shp")));

    TComInterface<IFeatureClass> missing;
    EXPECT_FAILED(workspace->OpenFeatureClass(bstr("missing"), &missing));
    EXPECT_FALSE(missing.IsBound());

    auto factory =
        make<IWorkspaceFactory>(Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory);
    TComInterface<IWorkspace> none;
    EXPECT_FAILED(factory->OpenFromFile(bstr(dir.file("no_such_folder")), 0, &none));
    auto properties = make<Esrisystem_tlb::IPropertySet>(Esrisystem_tlb::CLSID_PropertySet);
    VARIANT folder;
    folder.vt = VT_BSTR;
    folder.bstrVal = SysAllocString(ko_win::utf8_to_utf16(dir.file("no_such_folder")).c_str());
    properties->SetProperty(bstr("DATABASE"), folder);
    EXPECT_FAILED(factory->Open(properties, 0, &none));
    VariantClear(&folder);
    EXPECT_FALSE(none.IsBound());
}

// The files of a new class are made as new files, never over a file that is
// there nor through a link at their name; the code page file is written over
// a regular file only. A creation that is refused removes what it made and
// leaves the file in its way, and what a link leads to, as they were.
TEST(HostShapefile, ANewClassIsNeverWrittenOverAFileOrThroughALink) {
    enum planted_kind { regular, dangling, symbolic, hard };
    struct planted {
        const char* ext;
        planted_kind kind;
        const char* reported;
    };
    const std::vector<planted> cases = {
        {".shx", regular, "exists already"},        {".dbf", dangling, "is a symbolic link"},
        {".shx", symbolic, "is a symbolic link"},   {".cpg", symbolic, "is a symbolic link"},
        {".cpg", hard, "has another name as well"}, {".dbf", hard, "exists already"},
    };
    temp_folder dir;
    const std::string document = dir.file("document.json");
    const std::string stray = dir.file("stray");
    std::ofstream(document) << "the document";
    auto workspace = open_workspace(dir.path());
    for (const planted& c : cases) {
        const std::string name = dir.file(std::string("new") + c.ext);
        std::filesystem::remove(name);
        if (c.kind == regular)
            std::ofstream(name) << "old";
        else if (c.kind == hard)
            std::filesystem::create_hard_link(document, name);
        else
            std::filesystem::create_symlink(c.kind == dangling ? stray : document, name);
        EXPECT_FALSE(create_class(workspace, "new", make_fields(esriGeometryPolyline, {})))
            << c.ext << " " << c.kind;
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos, error.find(name + " " + c.reported)) << error;
        EXPECT_EQ("the document", read_file(document)) << c.ext << " " << c.kind;
        EXPECT_FALSE(std::filesystem::exists(stray)) << c.ext << " " << c.kind;
        EXPECT_TRUE(std::filesystem::is_symlink(name) || std::filesystem::exists(name)) << c.ext;
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
            if (ext != std::string(c.ext)) {
                EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("new") + ext)))
                    << c.ext << " " << c.kind << ": " << ext;
            }
        }
        std::filesystem::remove(name);
    }
    // A regular code page file is written over.
    std::ofstream(dir.file("new.cpg")) << "866";
    ASSERT_TRUE(create_class(workspace, "new", make_fields(esriGeometryPolyline, {})));
    EXPECT_EQ("1251", read_file(dir.file("new.cpg")));
}

TEST(HostShapefile, PolygonRingsAreWrittenClosedAndComeBackInOrder) {
    temp_folder dir;
    {
        auto c =
            create_class(open_workspace(dir.path()), "areas", make_fields(esriGeometryPolygon, {}));
        TComInterface<IFeature> f;
        c->CreateFeature(&f);
        f->putref_Shape(shape(esriGeometryPolygon,
                              {{0, 0, 0, 10, 10, 10, 10, 0}, {2, 2, 4, 2, 4, 4, 2, 4, 2, 2}}));
        ASSERT_EQ(S_OK, f->Store());
    }
    auto c = open_class(dir.path(), "areas.shp");
    TComInterface<IFeature> f;
    c->GetFeature(0, &f);
    TComInterface<IGeometry> s;
    f->get_Shape(&s);
    EXPECT_EQ((std::vector<std::vector<double>>{{0, 0, 0, 10, 10, 10, 10, 0, 0, 0},
                                                {2, 2, 4, 2, 4, 4, 2, 4, 2, 2}}),
              host_parts(s));
    c = nullptr;
    f = nullptr;
    s = nullptr;
    SHPHandle shp = SHPOpen(dir.file("areas").c_str(), "rb");
    SHPObject* o = SHPReadObject(shp, 0);
    EXPECT_EQ(SHPT_POLYGON, o->nSHPType);
    EXPECT_EQ(2, o->nParts);
    EXPECT_EQ(10, o->nVertices);
    SHPDestroyObject(o);
    SHPClose(shp);
}

TEST(HostShapefile, OneClassObjectPerFileWhileItLives) {
    temp_folder dir;
    auto workspace = open_workspace(dir.path());
    auto created = create_class(workspace, "same.shp", make_fields(esriGeometryPolyline, {}));
    TComInterface<IFeatureClass> a, b;
    workspace->OpenFeatureClass(bstr("same"), &a);
    open_workspace(dir.path())->OpenFeatureClass(bstr("same.SHP"), &b);
    EXPECT_EQ(created.get(), a.get());
    EXPECT_EQ(created.get(), b.get());

    TComInterface<IDataset> dataset(a.get());
    EXPECT_EQ("same", utf8([&] {
                  BSTR name = nullptr;
                  dataset->get_Name(&name);
                  return name;
              }()));
    TComInterface<IWorkspace> owner;
    dataset->get_Workspace(&owner);
    BSTR path = nullptr;
    owner->get_PathName(&path);
    EXPECT_EQ(dir.path(), utf8(path));
}

TEST(HostShapefile, AFlushLetsOtherReadersSeeTheStoredFeatures) {
    temp_folder dir;
    auto c =
        create_class(open_workspace(dir.path()), "live", make_fields(esriGeometryPolyline, {}));
    for (int i = 0; i < 3; ++i)
        store_line(c, i);
    ko_host::flush_shapefiles();
    SHPHandle shp = SHPOpen(dir.file("live").c_str(), "rb");
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    SHPClose(shp);
    EXPECT_EQ(3, count);
}

// A shapefile stored into gets its index and headers when the next file is
// opened to be written (the system is through with it then): once for all
// its features, not once a feature, and not again while nothing more was
// stored. Written once a feature, the index of n features would cost n * n.
TEST(HostShapefile, TheIndexIsWrittenOnceForAllFeaturesWhenTheNextFileIsOpened) {
    temp_folder dir;
    auto c =
        create_class(open_workspace(dir.path()), "many", make_fields(esriGeometryPolyline, {}));
    const std::string shx = dir.file("many.shx");
    const auto open_next = [&](const char* name) {
        const int fd = ko_win::open_output_file(dir.file(name), O_WRONLY | O_CREAT | O_TRUNC);
        EXPECT_GE(fd, 0) << name;
        EXPECT_EQ(0, ::close(fd)) << name;
    };
    const size_t features = 1000, header = 100, entry = 8;
    for (size_t i = 0; i < features; ++i)
        store_line(c, double(i));
    EXPECT_EQ(header, read_file(shx).size());
    open_next("many.prj");
    EXPECT_EQ(header + entry * features, read_file(shx).size());
    // A mark in the first entry, which an index written again would undo.
    {
        std::fstream index(shx, std::ios::in | std::ios::out | std::ios::binary);
        index.seekp(header);
        index << "mark";
    }
    open_next("next.shp");
    EXPECT_EQ("mark", read_file(shx).substr(header, 4));
}

TEST(HostShapefile, AnAddedFieldKeepsTheTypeWidthAndDigitsOfItsModel) {
    temp_folder dir;
    auto workspace = open_workspace(dir.path());
    auto source = create_class(workspace, "source", make_fields(esriGeometryPolyline, {}));
    auto model = make<IFieldEdit>(CLSID_Field);
    model->put_Name(bstr("DEPTH"));
    model->put_Type(esriFieldTypeDouble);
    model->put_Precision(10);
    model->put_Scale(3);
    source->AddField(model);
    auto target = create_class(workspace, "target", make_fields(esriGeometryPolyline, {}));
    TComInterface<IFields> fields;
    source->get_Fields(&fields);
    TComInterface<IField> field;
    fields->get_Field(2, &field);
    ASSERT_EQ(S_OK, target->AddField(field));
    EXPECT_FAILED(target->AddField(field)) << "a second field of the same name";
    target = nullptr;
    source = nullptr;
    DBFHandle dbf = DBFOpen(dir.file("target.dbf").c_str(), "rb");
    int width = 0, decimals = 0;
    EXPECT_EQ("DEPTH", field_name(dbf, 0, &width, &decimals));
    EXPECT_EQ(10, width);
    EXPECT_EQ(3, decimals);
    DBFClose(dbf);
    auto reopened = open_class(dir.path(), "target");
    reopened->get_Fields(&fields);
    fields->get_Field(2, &field);
    esriFieldType type = esriFieldTypeSmallInteger;
    LONG precision = 0, scale = 0;
    field->get_Type(&type);
    field->get_Precision(&precision);
    field->get_Scale(&scale);
    EXPECT_EQ(esriFieldTypeDouble, type);
    EXPECT_EQ(10, precision);
    EXPECT_EQ(3, scale);
}

// A shapefile without its index or its table does not open, and the error
// names the file that is not there; one that shapelib finds under its name
// in capitals is there.
TEST(HostShapefile, AShapefileWithoutItsIndexOrTableNamesTheMissingFile) {
    temp_folder dir;
    auto workspace = open_workspace(dir.path());
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        const std::string name = std::string("without_") + (ext + 1);
        write_lines(dir.file(name));
        std::filesystem::remove(dir.file(name + ext));
        TComInterface<IFeatureClass> c;
        EXPECT_FAILED(workspace->OpenFeatureClass(bstr(name), &c)) << ext;
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos,
                  error.find("cannot open the shapefile " + dir.file(name + ".shp") +
                             ": the file " + dir.file(name + ext) + " does not exist"))
            << error;
    }
    write_lines(dir.file("capitals"));
    std::filesystem::rename(dir.file("capitals.shx"), dir.file("capitals.SHX"));
    std::filesystem::rename(dir.file("capitals.dbf"), dir.file("capitals.DBF"));
    EXPECT_TRUE(open_class(dir.path(), "capitals").IsBound());
}

// A class's table is trimmed through its own descriptor as the class
// closes: the file that has taken its name by then stays as it is.
TEST(HostShapefile, ATableIsTrimmedItselfNeverTheFileAtItsName) {
    temp_folder dir;
    auto c = create_class(open_workspace(dir.path()), "t", make_fields(esriGeometryPolyline, {}));
    for (int i = 0; i < 3; ++i)
        store_line(c, i);
    // The first field takes the placeholder column's place: the rows get
    // shorter, and the file keeps its length until it is trimmed.
    auto field = make<IFieldEdit>(CLSID_Field);
    field->put_Name(bstr("N"));
    field->put_Type(esriFieldTypeSmallInteger);
    ASSERT_EQ(S_OK, c->AddField(field));
    std::filesystem::rename(dir.file("t.dbf"), dir.file("moved.dbf"));
    const std::string other(10000, 'x');
    std::ofstream(dir.file("t.dbf"), std::ios::binary) << other;
    c = nullptr;
    EXPECT_EQ(other, read_file(dir.file("t.dbf")));
    DBFHandle dbf = DBFOpen(dir.file("moved.dbf").c_str(), "rb");
    ASSERT_NE(nullptr, dbf);
    EXPECT_EQ(3, DBFGetRecordCount(dbf));
    EXPECT_EQ("N", field_name(dbf, 0));
    const auto size = static_cast<std::uintmax_t>(dbf->nHeaderLength) +
                      3u * static_cast<std::uintmax_t>(dbf->nRecordLength) + 1;
    DBFClose(dbf);
    EXPECT_EQ(size, std::filesystem::file_size(dir.file("moved.dbf")));
}

// A creation refused once its table was made (a field the table cannot
// hold) removes the files it made and no other: a code page or projection
// file of its name that was there stays as it was.
TEST(HostShapefile, ARefusedCreationLeavesTheFilesThatWereThere) {
    temp_folder dir;
    std::ofstream(dir.file("new.cpg")) << "866";
    std::ofstream(dir.file("new.prj")) << "the user's";
    EXPECT_FALSE(create_class(open_workspace(dir.path()), "new",
                              make_fields(esriGeometryPolyline, {{u8"Βάθος", esriFieldTypeDouble}}))
                     .IsBound());
    EXPECT_EQ("866", read_file(dir.file("new.cpg")));
    EXPECT_EQ("the user's", read_file(dir.file("new.prj")));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("new") + ext))) << ext;
}

// A text that the table's code page cannot hold is written with '?' for
// each character the code page lacks, and counted per column in the record
// of changed texts, with the first such value as given and as written; a
// text that converts is not counted. The files of the new class go into the
// record of output files: those it made as made, a code page file that was
// there as written over.
TEST(HostShapefile, TextsTheCodePageLacksAreChangedAndCountedPerColumn) {
    temp_folder dir;
    std::ofstream(dir.file("texts.cpg")) << "866";
    ko_win::clear_output_files();
    ko_host::clear_changed_texts();
    auto c = create_class(open_workspace(dir.path()), "texts",
                          make_fields(esriGeometryPolyline, {{"NAME", esriFieldTypeString, 20},
                                                             {"NOTE", esriFieldTypeString, 20}}));
    const char* const values[][2] = {
        {u8"Lëtzebuerg", u8"Разлом"}, {u8"Разлом", u8"Разлом"}, {u8"Marnes à Süd", u8"日本"}};
    for (const auto& row : values) {
        TComInterface<IFeature> f;
        c->CreateFeature(&f);
        for (LONG i = 0; i < 2; ++i) {
            VARIANT v = text_variant(row[i]);
            EXPECT_EQ(S_OK, f->put_Value(2 + i, v));
            VariantClear(&v);
        }
        EXPECT_EQ(S_OK, f->Store());
    }
    c = nullptr;
    const std::vector<ko_host::changed_text> changed = ko_host::changed_texts();
    ASSERT_EQ(2u, changed.size());
    const struct {
        const char* field;
        long long count;
        const char* first;
        const char* written;
    } expected[] = {{"NAME", 2, u8"Lëtzebuerg", "L?tzebuerg"}, {"NOTE", 1, u8"日本", "??"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(dir.file("texts.shp"), changed[i].shapefile);
        EXPECT_EQ(expected[i].field, changed[i].field);
        EXPECT_EQ(1251u, changed[i].code_page);
        EXPECT_EQ(expected[i].count, changed[i].count);
        EXPECT_EQ(expected[i].first, changed[i].first);
        EXPECT_EQ(expected[i].written, changed[i].written);
    }
    DBFHandle dbf = DBFOpen(dir.file("texts.dbf").c_str(), "rb");
    ASSERT_NE(nullptr, dbf);
    EXPECT_EQ("L?tzebuerg", std::string(DBFReadStringAttribute(dbf, 0, 0)));
    EXPECT_EQ("Marnes ? S?d", std::string(DBFReadStringAttribute(dbf, 2, 0)));
    EXPECT_EQ("??", std::string(DBFReadStringAttribute(dbf, 2, 1)));
    DBFClose(dbf);
    EXPECT_EQ("1251", read_file(dir.file("texts.cpg")));
    const std::string info = run("ogrinfo -ro -al " + dir.file("texts.shp") + " 2>&1");
    EXPECT_NE(std::string::npos, info.find("NAME (String) = Marnes ? S?d")) << info;
    EXPECT_NE(std::string::npos, info.find(u8"NOTE (String) = Разлом")) << info;

    const std::vector<ko_win::output_file> record = ko_win::output_files();
    ASSERT_EQ(4u, record.size());
    int i = 0;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
        EXPECT_EQ(dir.file(std::string("texts") + ext), record[i].path);
        EXPECT_EQ(0, record[i].error);
        EXPECT_EQ(std::string(ext) != ".cpg", record[i++].created) << ext;
    }
    ko_host::clear_changed_texts();
}

namespace {

// Files may grow no larger than the limit while it lives, as on a disk that
// is full: a write past it fails (EFBIG) instead of ending the process.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &f_previous);
        f_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = f_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &f_previous);
        std::signal(SIGXFSZ, f_handler);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit f_previous{};
    void (*f_handler)(int) = nullptr;
};

} // namespace

// A feature stored where the shapes' file cannot grow: the write that fails,
// buffered until the class writes it out, is recorded as a failure of the
// .shp, whether the class was made here (its files written through checked
// streams) or opened from an existing shapefile (through the C library's
// streams, checked at each write, positioning, flush and close).
TEST(HostShapefile, AWriteThatFailsIsRecordedNamingTheFile) {
    for (const bool made : {true, false}) {
        temp_folder dir;
        if (!made)
            write_lines(dir.file("lines"));
        TComInterface<IFeatureClass> c =
            made ? create_class(open_workspace(dir.path()), "lines",
                                make_fields(esriGeometryPolyline, {{"ABS", esriFieldTypeInteger}}))
                 : open_class(dir.path(), "lines");
        ASSERT_TRUE(c.IsBound());
        ko_host::flush_shapefiles();
        ko_win::clear_output_files();
        {
            const file_size_limit full(std::filesystem::file_size(dir.file("lines.shp")));
            store_line(c, 7);
            c = nullptr;
        }
        std::vector<std::string> failed;
        for (const ko_win::output_file& file : ko_win::output_files())
            if (file.write_error != 0)
                failed.push_back(file.path + ": " + std::strerror(file.write_error));
        ASSERT_FALSE(failed.empty()) << (made ? "made" : "opened");
        EXPECT_EQ(dir.file("lines.shp") + ": " + std::strerror(EFBIG), failed[0]);
    }
}

// Features stored while the table cannot grow: the Store that meets the
// failed write of the table (put off by the C library until its buffer
// fills, which a wide text column fills first) fails saying the table was
// not written in full and why, not that a value does not fit its field;
// every value here fits.
TEST(HostShapefile, AStoreAfterAFailedWriteOfTheTableSaysSo) {
    temp_folder dir;
    TComInterface<IFeatureClass> c =
        create_class(open_workspace(dir.path()), "units",
                     make_fields(esriGeometryPolyline, {{"NOTE", esriFieldTypeString, 250}}));
    ASSERT_TRUE(c.IsBound());
    const LONG note = find(c, "NOTE");
    ko_host::flush_shapefiles();
    std::string error;
    {
        const file_size_limit full(std::filesystem::file_size(dir.file("units.dbf")) + 1000);
        VARIANT text;
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"a unit of the stratigraphy");
        for (int i = 0; i < 100 && error.empty(); ++i) {
            TComInterface<IFeature> f;
            ASSERT_EQ(S_OK, c->CreateFeature(&f));
            f->putref_Shape(shape(esriGeometryPolyline, {{0, 0, 1, 1}}));
            f->put_Value(note, text);
            if (FAILED(f->Store()))
                error = ko_win::take_error_description();
        }
        VariantClear(&text);
        c = nullptr;
    }
    EXPECT_EQ(dir.file("units.dbf") + " was not written in full: " + std::strerror(EFBIG), error);
}

// Interrupted as a new shapefile's files are made (the signal noted as its
// .shp is opened), the creation fails saying that the run was interrupted,
// not which write the interruption then failed. In a child process: the
// note of an interruption stays for the whole process.
TEST(HostShapefileDeathTest, AnInterruptedCreationSaysTheRunWasInterrupted) {
    temp_folder dir;
    auto workspace = open_workspace(dir.path());
    EXPECT_EXIT(
        {
            ko_win::set_output_opening_handler([] { ko_win::note_interruption(SIGINT); });
            const bool made =
                create_class(workspace, "lines", make_fields(esriGeometryPolyline, {})).IsBound();
            std::fprintf(stderr, "%s\n", ko_win::take_error_description().c_str());
            std::_Exit(made ? 1 : 0);
        },
        ::testing::ExitedWithCode(0),
        "^the run was interrupted \\(SIGINT\\) before the shapefile [^ ]*/lines\\.shp was "
        "made\n$");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())); // what it made is gone
}

// The next class is created while the disk is full for the last one's
// features: the write that fails as the host writes that class before the
// new files are made is recorded against its own file, and is no failure of
// the new class, whose files fit.
TEST(HostShapefile, AFailedWriteOfTheClassBeforeIsNoFailureOfTheNextOne) {
    temp_folder dir;
    auto workspace = open_workspace(dir.path());
    auto before = create_class(workspace, "before", make_fields(esriGeometryPolyline, {}));
    ASSERT_TRUE(before.IsBound());
    ko_win::clear_output_files();
    TComInterface<IFeatureClass> next;
    {
        const file_size_limit full(std::filesystem::file_size(dir.file("before.shp")));
        store_line(before, 1);
        next = create_class(workspace, "next", make_fields(esriGeometryPolyline, {}));
    }
    EXPECT_TRUE(next.IsBound()) << ko_win::take_error_description();
    std::vector<std::string> failed;
    for (const ko_win::output_file& file : ko_win::output_files())
        if (file.write_error != 0)
            failed.push_back(file.path);
    EXPECT_EQ(std::vector<std::string>{dir.file("before.shp")}, failed);
}
