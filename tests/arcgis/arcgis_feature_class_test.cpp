// Shapefile feature classes, fields and features made through the bridge,
// and the files they leave, read back by shapelib and ogrinfo.
#include "arcgis/arcgis_feature_class.h"

#include <filesystem>
#include <limits>

#include <shapefil.h>

#include "arcgis_test_support.h"
#include "ko_exception.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace arcgis_test;

namespace {

// Sets a field of the feature by name; the field must exist in owner. The variant is cleared
// afterwards, so the caller hands over any string it holds. An ASSERT that fails here returns from
// put only, and the test goes on.
void put(IFeature* feature, IFeatureClass* owner, const char* field, VARIANT value) {
    LONG index = -1;
    owner->FindField(bstr(field), &index);
    ASSERT_GE(index, 0) << field;
    ASSERT_EQ(S_OK, feature->put_Value(index, value));
    VariantClear(&value);
}

// Reads a field by name and converts its value to text with VariantChangeType; for example, a long
// 7 gives "7". A null value gives "(null)" instead.
std::string value_text(IFeature* feature, IFeatureClass* owner, const char* field) {
    LONG index = -1;
    owner->FindField(bstr(field), &index);
    VARIANT v, t;
    VariantInit(&v);
    VariantInit(&t);
    feature->get_Value(index, &v);
    VariantChangeType(&t, &v, 0, VT_BSTR);
    std::string result = v.vt == VT_NULL ? "(null)" : utf8(t.bstrVal);
    VariantClear(&v);
    return result;
}

// A null filter counts every feature of the class; -1 stays if the call fails.
LONG feature_count(IFeatureClass* c) {
    LONG count = -1;
    c->FeatureCount(nullptr, &count);
    return count;
}

// Makes a feature of source with the given NAME and CODE. It is never stored, and the tests only
// copy values from it.
TComInterface<IFeature> source_feature(IFeatureClass* source, const coords& xy,
                                       const std::string& name, LONG code) {
    TComInterface<IFeature> f;
    source->CreateFeature(&f);
    Tko_op2d shape;
    fill_object(shape, {xy});
    put(f, source, "NAME", text_variant(name));
    put(f, source, "CODE", long_variant(code));
    return f;
}

// A class that says it took every field and takes none, as the copy sees a
// host that keeps a field under another name, or drops it, and reports
// success.
class silent_class final : public IFeatureClass {
public:
    // All three interfaces the class answers are the same pointer; any other interface is refused
    // with a null out-pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != IID_IUnknown && riid != IID_IClass && riid != IID_IFeatureClass)
            return *object = nullptr, E_NOINTERFACE;
        *object = static_cast<IFeatureClass*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // The object deletes itself when its last reference goes.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }
    // Each call hands out a new, empty field collection.
    HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) override {
        *fields = make<IFields>(CLSID_Fields).Detach();
        return S_OK;
    }
    // No field is ever found under any name, although AddField reported each one as taken.
    HRESULT STDMETHODCALLTYPE FindField(BSTR, LONG* index) override {
        *index = -1;
        return S_OK;
    }
    // Reports success without keeping the field; this is the case the copy must still catch.
    HRESULT STDMETHODCALLTYPE AddField(IField*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OIDFieldName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ShapeType(esriGeometryType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ShapeFieldName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FeatureType(esriFeatureType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateFeature(IFeature**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFeature(LONG, IFeature**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Search(IQueryFilter*, VARIANT_BOOL, IFeatureCursor**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FeatureCount(IQueryFilter*, LONG*) override { return E_NOTIMPL; }

private:
    ULONG refs = 0;
};

} // namespace

TEST(ArcgisFeatureClass, ANewClassHasExactlyTheObjectIdAndShapeFields) {
    temp_folder dir;
    std::filesystem::create_directories(dir.path("/out/pln"));
    // The folder with a backslash path as the system composes it.
    auto c = create_shape_feature_class(dir.path("\\out\\pln\\lines.shp").c_str(), 3, 0, 0);
    ASSERT_TRUE(c.IsBound());
    // The file lands in the folder made with forward slashes, so the backslashes were read as
    // folder separators.
    EXPECT_TRUE(std::filesystem::exists(dir.path("/out/pln/lines.shp")));
    // The host names a shapefile's object id FID, whatever name was asked for.
    EXPECT_EQ((std::vector<std::string>{"FID", "SHAPE"}), class_field_names(c));

    TComInterface<IDataset> dataset(c.get());
    BSTR text = nullptr;
    dataset->get_Name(&text);
    // The dataset takes the file name without its extension. The workspace is the folder, with no
    // trailing separator.
    EXPECT_EQ("lines", utf8(text));
    TComInterface<IWorkspace> workspace;
    dataset->get_Workspace(&workspace);
    workspace->get_PathName(&text);
    EXPECT_EQ(dir.path("/out/pln"), utf8(text));

    TComInterface<IFields> fields;
    c->get_Fields(&fields);
    TComInterface<IField> oid, shape;
    fields->get_Field(0, &oid);
    fields->get_Field(1, &shape);
    // Each out-variable starts at a value other than the expected one, so a getter that writes
    // nothing cannot pass.
    esriFieldType type = esriFieldTypeSmallInteger;
    oid->get_Type(&type);
    EXPECT_EQ(esriFieldTypeOID, type);
    oid->get_AliasName(&text);
    EXPECT_EQ("FID", utf8(text));
    shape->get_Type(&type);
    EXPECT_EQ(esriFieldTypeGeometry, type);
    VARIANT_BOOL flag = VARIANT_FALSE;
    // The shape field is both nullable and required.
    shape->get_IsNullable(&flag);
    EXPECT_EQ(VARIANT_TRUE, flag);
    shape->get_Required(&flag);
    EXPECT_EQ(VARIANT_TRUE, flag);
    TComInterface<IGeometryDef> definition;
    shape->get_GeometryDef(&definition);
    esriGeometryType geometry = esriGeometryNull;
    definition->get_GeometryType(&geometry);
    EXPECT_EQ(esriGeometryPolyline, geometry);
    definition->get_HasZ(&flag);
    EXPECT_EQ(VARIANT_FALSE, flag);
    definition->get_HasM(&flag);
    EXPECT_EQ(VARIANT_FALSE, flag);
    TComInterface<ISpatialReference> reference;
    definition->get_SpatialReference(&reference);
    // No coordinate system was asked for, so the class carries an unknown one.
    EXPECT_TRUE(TComInterface<IUnknownCoordinateSystem>(reference.get()).IsBound());
    c->get_ShapeType(&geometry);
    EXPECT_EQ(esriGeometryPolyline, geometry);
}

TEST(ArcgisFeatureClass, ACyrillicFolderIsTheFolderOfTheFileSystem) {
    temp_folder dir;
    // The folder is made through the file system with a UTF-8 name. The class must land in that
    // same folder, not in one with a differently encoded name.
    std::filesystem::create_directories(dir.path(u8"/Разрез"));
    auto c = create_shape_feature_class(dir.path("\\Разрез\\lines.shp").c_str(), 3, 0, 0);
    ASSERT_TRUE(c.IsBound());
    EXPECT_TRUE(std::filesystem::exists(dir.path(u8"/Разрез/lines.shp")));
}

TEST(ArcgisFeatureClass, AFolderThatDoesNotOpenGivesNoClassAndNoMessage) {
    // message_boxes records every message box shown while it lives, so an empty list shows that
    // the failure stayed silent.
    message_boxes boxes;
    temp_folder dir;
    EXPECT_FALSE(
        create_shape_feature_class(dir.path("/missing/lines.shp").c_str(), 3, 0, 0).IsBound());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST(ArcgisFeatureClass, CopiedDefinitionsAreTheEditableAttributeFields) {
    temp_folder dir;
    auto bare = host_class(dir.path(), "bare", esriGeometryPolyline, {});
    auto rich = host_class(dir.path(), "rich", esriGeometryPolyline,
                           {{"NAME", esriFieldTypeString, 30}, {"CODE", esriFieldTypeInteger}});
    auto target = create_shape_feature_class(dir.path("/target.shp").c_str(), 3, 0, 0);
    // A source with only the object id and the shape has no attribute fields, so the target keeps
    // its two fields.
    copy_field_definitions(bare, target);
    EXPECT_EQ((std::vector<std::string>{"FID", "SHAPE"}), class_field_names(target));
    // The attribute fields are appended in the source's order, and the string length of 30 passes
    // along with them.
    copy_field_definitions(rich, target);
    EXPECT_EQ((std::vector<std::string>{"FID", "SHAPE", "NAME", "CODE"}),
              class_field_names(target));
    TComInterface<IFields> fields;
    target->get_Fields(&fields);
    TComInterface<IField> name;
    fields->get_Field(2, &name);
    LONG length = 0;
    name->get_Length(&length);
    EXPECT_EQ(30, length);
}

TEST(ArcgisFeatureClass, AnAddedFieldHasTheGivenNameAndType) {
    temp_folder dir;
    auto c = create_shape_feature_class(dir.path("/ramrl.shp").c_str(), 3, 0, 0);
    // The new field is returned to the caller and appended after FID and SHAPE.
    TComInterface<IField> t = add_field(c, "T", esriFieldTypeInteger);
    ASSERT_TRUE(t.IsBound());
    EXPECT_EQ((std::vector<std::string>{"FID", "SHAPE", "T"}), class_field_names(c));
    esriFieldType type = esriFieldTypeSmallInteger;
    t->get_Type(&type);
    EXPECT_EQ(esriFieldTypeInteger, type);
}

TEST(ArcgisFeatureClass, ValuesGoToTheSameNamedEditableFields) {
    temp_folder dir;
    // The source's object id is named FID, so OBJECTID below is an ordinary integer column.
    auto source = host_class(dir.path(), "source", esriGeometryPolyline,
                             {{"NAME", esriFieldTypeString, 20},
                              {"CODE", esriFieldTypeInteger},
                              {"OBJECTID", esriFieldTypeInteger},
                              {"EXTRA", esriFieldTypeInteger}},
                             "FID");
    auto target = create_shape_feature_class(dir.path("/target.shp").c_str(), 3, 0, 0);
    // The target has "name" in lower case, has no EXTRA, and has its own OBJECTID.
    add_field(target, "name", esriFieldTypeString);
    add_field(target, "CODE", esriFieldTypeInteger);
    add_field(target, "OBJECTID", esriFieldTypeInteger);
    auto from = source_feature(source, {0, 0, 1, 1}, u8"Гранит", 7);
    put(from, source, "OBJECTID", long_variant(99));
    put(from, source, "EXTRA", long_variant(5));
    Tko_op2d shape;
    fill_object(shape, {{0, 0, 1, 1}});
    TComInterface<IFeature> to = create_polyline_feature(target, shape);
    // Values follow the field names. NAME reaches "name", since the lookup by "NAME" below finds
    // it. CODE 7 becomes "7" and OBJECTID 99 passes. EXTRA, which the target lacks, is dropped
    // without an error.
    copy_field_values(from, to);
    EXPECT_EQ(u8"Гранит", value_text(to, target, "NAME"));
    EXPECT_EQ("7", value_text(to, target, "CODE"));
    // A column named OBJECTID is a field like the others; the object id
    // (FID in both classes) is not editable and keeps its value.
    EXPECT_EQ("99", value_text(to, target, "OBJECTID"));
    // A feature that was made but not yet stored reads -1 as its object id.
    EXPECT_EQ("-1", value_text(to, target, "FID")) << "not editable: keeps its value";
}

// A field the target does not take under its own name would lose its values
// unseen: copying the definitions, or adding a field, ends with an exception
// instead, whether the host refuses the field or says it took it.
TEST(ArcgisFeatureClass, AFieldTheTargetDoesNotTakeUnderItsNameEndsTheOperation) {
    temp_folder dir;
    auto source = host_class(dir.path(), "source", esriGeometryPolyline,
                             {{"CODE", esriFieldTypeInteger}, {"NAME", esriFieldTypeString, 20}});
    auto target = create_shape_feature_class(dir.path("/target.shp").c_str(), 3, 0, 0);
    // "name" already exists as an integer field, so the source's NAME cannot be added under its
    // own name.
    add_field(target, "name", esriFieldTypeInteger);
    // The source's fields go in order. CODE is added first, then NAME fails and throws. CODE stays
    // in the target, as the next check shows.
    EXPECT_THROW(copy_field_definitions(source, target), Exception);
    EXPECT_EQ((std::vector<std::string>{"FID", "SHAPE", "name", "CODE"}),
              class_field_names(target));
    // CODE is already present after the failed copy.
    EXPECT_THROW(add_field(target, "CODE", esriFieldTypeInteger), Exception);
    // The name has 11 letters, one more than the 10 a dBase field name can hold, so the shapefile
    // cannot keep it as given.
    EXPECT_THROW(add_field(target, "ABCDEFGHIJK", esriFieldTypeInteger), Exception);
    TComInterface<IFeatureClass> silent(new silent_class);
    // The silent class says it took each field, but FindField then finds none, and that also ends
    // the operation.
    EXPECT_THROW(copy_field_definitions(source, silent), Exception);
    EXPECT_THROW(add_field(silent, "T", esriFieldTypeInteger), Exception);
}

TEST(ArcgisFeatureClass, AFeatureIsInTheClassOnlyOnceStored) {
    temp_folder dir;
    auto c = create_shape_feature_class(dir.path("/lines.shp").c_str(), 3, 0, 0);
    Tko_op2d object;
    fill_object(object, {{0, 0, 1, 1}, {2, 2, 3, 3, 4, 2}});
    // A created feature is not counted until Store is called, yet its shape already holds both
    // parts of the object.
    TComInterface<IFeature> f = create_polyline_feature(c, object);
    EXPECT_EQ(0, feature_count(c));
    TComInterface<IGeometry> shape;
    f->get_Shape(&shape);
    EXPECT_EQ(object_parts(object), host_parts(shape));
    ASSERT_EQ(S_OK, f->Store());
    EXPECT_EQ(1, feature_count(c));
}

TEST(ArcgisFeatureClass, CoordinatesThatAreNoFiniteNumbersEndTheOperation) {
    temp_folder dir;
    auto lines = create_shape_feature_class(dir.path("/lines.shp").c_str(), 3, 0, 0);
    auto rings = create_shape_feature_class(dir.path("/rings.shp").c_str(), 4, 0, 0);
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Tko_op2d object;
        // The bad value is the x of the second part's second point. NaN and infinity are each
        // tried for both lines and rings.
        fill_object(object, {{0, 0, 1, 1}, {2, 2, bad, 3, 2, 2}});
        EXPECT_THROW(create_polyline_feature(lines, object), Exception);
        EXPECT_THROW(create_polygon_feature(rings, object), Exception);
    }
    // Neither class gained a feature from the failed attempts.
    EXPECT_EQ(0, feature_count(lines));
    EXPECT_EQ(0, feature_count(rings));
}

TEST(ArcgisFeatureClass, AnEmptyClassEndsTheOperation) {
    temp_folder dir;
    auto c = create_shape_feature_class(dir.path("/lines.shp").c_str(), 3, 0, 0);
    Tko_op2d object;
    TComInterface<IFeatureClass> none;
    // An unbound class on either side, and null features, throw instead of doing nothing.
    EXPECT_THROW(copy_field_definitions(c, none), Exception);
    EXPECT_THROW(copy_field_definitions(none, c), Exception);
    EXPECT_THROW(add_field(none, "T", esriFieldTypeInteger), Exception);
    EXPECT_THROW(create_polyline_feature(none, object), Exception);
    EXPECT_THROW(create_polygon_feature(none, object), Exception);
    EXPECT_THROW(copy_field_values(nullptr, nullptr), Exception);
}

// The way a build writes a crossing layer: a class made from a path, the
// source's fields copied, features made from objects with the source's
// values, stored; then read back by two independent readers.
TEST(ArcgisFeatureClass, WrittenClassesReadBackByShapelibAndOgrinfo) {
    temp_folder dir;
    std::filesystem::create_directories(dir.path("/pln"));
    std::filesystem::create_directories(dir.path("/pgn"));
    {
        auto source =
            host_class(dir.path(), "source", esriGeometryPolyline,
                       {{"NAME", esriFieldTypeString, 20}, {"CODE", esriFieldTypeInteger}});
        auto lines = create_shape_feature_class(dir.path("\\pln\\lines.shp").c_str(), 3, 0, 0);
        // Type code 4 gives polygon classes, which are read back below as POLYGON.
        auto areas = create_shape_feature_class(dir.path("\\pgn\\areas.shp").c_str(), 4, 0, 0);
        auto empty = create_shape_feature_class(dir.path("\\pgn\\empty.shp").c_str(), 4, 0, 0);
        // The empty class gets the fields but no features, so only its field definition and count
        // are checked at the end.
        copy_field_definitions(source, empty);
        copy_field_definitions(source, lines);
        copy_field_definitions(source, areas);
        // Only the NAME and CODE of these two features are copied; they are never stored.
        auto first = source_feature(source, {0, 0}, u8"Гранит", 7);
        auto second = source_feature(source, {0, 0}, "Sand", -3);

        Tko_op2d one, two, area;
        fill_object(one, {{0.5, -1.25, 10.125, 3.5}});
        fill_object(two, {{1, 1, 2, 2}, {3, 3, 4.5, 4.75}});
        // The outer ring closes on its first point in 5 points, and the hole closes in 4.
        fill_object(area, {{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, {2, 2, 4, 2, 4, 4, 2, 2}});
        TComInterface<IFeature> f = create_polyline_feature(lines, one);
        copy_field_values(first, f);
        ASSERT_EQ(S_OK, f->Store());
        f = create_polyline_feature(lines, two);
        copy_field_values(second, f);
        ASSERT_EQ(S_OK, f->Store());
        f = create_polygon_feature(areas, area);
        copy_field_values(first, f);
        ASSERT_EQ(S_OK, f->Store());
    }

    // SHPOpen takes the base name without the extension.
    SHPHandle shp = SHPOpen(dir.path("/pln/lines").c_str(), "rb");
    ASSERT_NE(nullptr, shp);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(2, count);
    EXPECT_EQ(SHPT_ARC, type);
    // Record 1 is the second feature. It has two parts with the points (1, 1), (2, 2), (3, 3) and
    // (4.5, 4.75), whose x and y values are held in separate arrays.
    SHPObject* o = SHPReadObject(shp, 1);
    EXPECT_EQ(2, o->nParts);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4.5}), std::vector<double>(o->padfX, o->padfX + 4));
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4.75}), std::vector<double>(o->padfY, o->padfY + 4));
    SHPDestroyObject(o);
    SHPClose(shp);
    DBFHandle dbf = DBFOpen(dir.path("/pln/lines.dbf").c_str(), "rb");
    ASSERT_NE(nullptr, dbf);
    // Only NAME and CODE are columns, because the object id is not stored in the .dbf. Field 0 is
    // therefore NAME and field 1 is CODE.
    EXPECT_EQ(2, DBFGetFieldCount(dbf));
    EXPECT_EQ(2, DBFGetRecordCount(dbf));
    EXPECT_EQ(std::string("Гранит"), DBFReadStringAttribute(dbf, 0, 0));
    EXPECT_EQ(-3, DBFReadIntegerAttribute(dbf, 1, 1));
    DBFClose(dbf);

    // stderr is joined to stdout, so a failure message also shows ogrinfo's complaints.
    std::string lines = run("ogrinfo -ro -al " + dir.path("/pln/lines.shp") + " 2>&1");
    EXPECT_NE(std::string::npos, lines.find("Feature Count: 2")) << lines;
    // The one-part feature reads as a LINESTRING and the two-part one as a MULTILINESTRING.
    EXPECT_NE(std::string::npos, lines.find("LINESTRING (0.5 -1.25,10.125 3.5)")) << lines;
    EXPECT_NE(std::string::npos, lines.find("MULTILINESTRING ((1 1,2 2),(3 3,4.5 4.75))")) << lines;
    EXPECT_NE(std::string::npos, lines.find(u8"NAME (String) = Гранит")) << lines;
    EXPECT_NE(std::string::npos, lines.find("CODE (Integer) = -3")) << lines;

    std::string areas = run("ogrinfo -ro -al " + dir.path("/pgn/areas.shp") + " 2>&1");
    EXPECT_NE(std::string::npos, areas.find("Feature Count: 1")) << areas;
    // The outer ring and the hole come back as one polygon, in their order.
    EXPECT_NE(std::string::npos,
              areas.find("POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))"))
        << areas;
    EXPECT_NE(std::string::npos, areas.find("CODE (Integer) = 7")) << areas;
    // -so prints only the summary, which is enough for the count and for the field definition with
    // its width of 20.
    std::string empty = run("ogrinfo -ro -al -so " + dir.path("/pgn/empty.shp") + " 2>&1");
    EXPECT_NE(std::string::npos, empty.find("Feature Count: 0")) << empty;
    EXPECT_NE(std::string::npos, empty.find("NAME: String (20.0)")) << empty;
}
