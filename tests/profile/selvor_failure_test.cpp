// Builds that fail: what they return, what they leave on disk and in the
// document, and that no failed write is reported as success.
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>

#include <gtest/gtest.h>

#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace profile_test;
using namespace Esricarto_tlb;
using namespace Esriarcmapui_tlb;

namespace {

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A document that has no focus map; it answers nothing else.
class no_map_document : public IMxDocument {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IMxDocument)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IMxDocument*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --f_count; }
    HRESULT STDMETHODCALLTYPE get_FocusMap(IMap** map) override {
        *map = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PageLayout(IPageLayout**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ActiveView(IActiveView**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE putref_ActiveView(IActiveView*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateContents() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Maps(IMaps**) override { return E_NOTIMPL; }

private:
    ULONG f_count = 1;
};

// Section (0, 0)-(100, 0), relief 50 at 20 and 20 at 80 (field ABS, and
// the same values as texts in VAL), a fault at 50, a gravity layer with a
// null value and one without.
class SelvorFailures : public ::testing::Test {
protected:
    void SetUp() override {
        s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
        s.add_layer("zone", SHPT_POLYGON, name_field,
                    {feature{{{0, -5, 0, 5, 100, 5, 100, -5, 0, -5}}, {"z"}}});
        s.add_layer(
            "relief", SHPT_ARC, {{"ABS", 'N'}, {"VAL", 'C'}},
            {feature{{{20, -5, 20, 5}}, {"50", "50"}}, feature{{{80, -5, 80, 5}}, {"20", "abc"}}});
        s.add_layer("faults", SHPT_ARC, name_field, {line({50, -5, 50, 5}, "f1")});
        s.add_layer("gravl", SHPT_ARC, {{"Z", 'N'}}, {line({30, -5, 30, 5}, "<null>")});
        s.add_layer("gravok", SHPT_ARC, {{"Z", 'N'}}, {line({30, -5, 30, 5}, "980")});
        s.add_layer("bare", SHPT_ARC, name_field, {feature{{}, {"no shape"}}});
        s.open();
        set_basics(params, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramr/ramrl.shp"));
    }

    bool map_made() const { return document_map(s.document(), "Профиль").IsBound(); }
    bool map_active() const {
        TComInterface<IActiveView> active;
        s.document()->get_ActiveView(&active);
        return identity(active) == identity(document_map(s.document(), "Профиль"));
    }

    scene s;
    Tko_selvor_params params;
};

TEST_F(SelvorFailures, NoDocumentOrNoFocusMap) {
    Tko_selvor_params bare;
    EXPECT_NE(0, run_profile(&bare));
    EXPECT_NE(0, run_profile(nullptr));
    no_map_document document;
    params.set_document(&document);
    EXPECT_NE(0, run_profile(&params));
    params.set_document(nullptr);
    EXPECT_TRUE(files_in(s.out("")).empty());
}

TEST_F(SelvorFailures, SectionThatIsNoLineEndsBeforeAnything) {
    params.line()->set_feature(s.find_feature("zone", 0));
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    EXPECT_EQ(1, run_profile(&params));
    EXPECT_TRUE(files_in(s.out("")).empty());
    EXPECT_FALSE(map_made());
}

TEST_F(SelvorFailures, IsolineValueThatIsNoNumber) {
    // A text that is no number in the relief, before any file is written.
    params.relief()->set_field_name("VAL");
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    EXPECT_EQ(1, run_profile(&params));
    EXPECT_TRUE(files_in(s.out("")).empty());
    EXPECT_FALSE(map_made());
    // A null value in a graph: after the crossing files, before the map.
    params.relief()->set_field_name("ABS");
    set_graph(params.grav(), s, "gravl", "Z", s.out("gravl.shp"));
    EXPECT_EQ(1, run_profile(&params));
    EXPECT_TRUE(file_exists(s.out("ticks.shp")));
    EXPECT_FALSE(map_made());
}

// Every failure of a build leaves its reason for the host, in the system's
// own words, as an exception out of the command's click would: a value that
// is no number with the layer, the field and the object it stands in and
// what it is, the section object that gives no line, the output whose name
// has no folder.
TEST_F(SelvorFailures, AFailedBuildLeavesItsReason) {
    const struct {
        const char* name;
        std::function<void(Tko_selvor_params&)> choose;
        std::string reason;
    } cases[] = {
        {"text", [](Tko_selvor_params& p) { p.relief()->set_field_name("VAL"); },
         u8"Значение поля VAL объекта 1 слоя \"relief\" не преобразуется в конечное число: "
         u8"текст \"abc\"."},
        {"null",
         [this](Tko_selvor_params& p) { set_graph(p.grav(), s, "gravl", "Z", s.out("g.shp")); },
         u8"Значение поля Z объекта 0 слоя \"gravl\" не преобразуется в конечное число: "
         u8"пустое значение (null)."},
        {"polygon",
         [this](Tko_selvor_params& p) { p.line()->set_feature(s.find_feature("zone", 0)); },
         u8"Объект 0 линии профиля не является линией (тип геометрии 4)."},
        {"no shape",
         [this](Tko_selvor_params& p) { p.line()->set_feature(s.find_feature("bare", 0)); },
         u8"Объект 0 линии профиля не имеет формы."},
        {"no folder", [this](Tko_selvor_params& p) { add_line_cross(p, s, "faults", ""); },
         u8"Не создаётся папка выходного файла \"\": в имени нет папки."},
    };
    for (const auto& c : cases) {
        Tko_selvor_params run;
        set_basics(run, s, "sect", 0, "relief", "ABS", 0.0005, 0.002,
                   s.out(std::string(c.name) + "/ramrl.shp"));
        c.choose(run);
        EXPECT_EQ(1, run_profile(&run)) << c.name;
        EXPECT_EQ(c.reason, ko_win::take_error_description()) << c.name;
    }
}

TEST_F(SelvorFailures, EmptyReliefNameEndsAfterTheCrossingFiles) {
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    params.relief()->set_relief_file("");
    params.relief()->set_axis_file("_axis.shp");
    params.relief()->set_text_file("_text.shp");
    EXPECT_EQ(1, run_profile(&params));
    EXPECT_EQ(1u, read_shapefile(s.out("ticks.shp")).shapes.size());
    EXPECT_EQ(381u, read_file(s.out("ticks.prj")).size());
    // The new map stays with the crossings group, and is not activated.
    TComInterface<IMap> map = document_map(s.document(), "Профиль");
    ASSERT_TRUE(map);
    const std::vector<layer_entry> top = map_layers(map, false);
    ASSERT_EQ(1u, top.size());
    EXPECT_EQ("Пересечения", top[0].name);
    EXPECT_FALSE(map_active());
}

TEST_F(SelvorFailures, EmptyCrossingNameEndsBeforeTheMap) {
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    add_line_cross(params, s, "faults", "");
    EXPECT_EQ(1, run_profile(&params));
    EXPECT_TRUE(file_exists(s.out("ticks.shp")));
    EXPECT_TRUE(file_exists(s.out("ticks.prj")));
    EXPECT_FALSE(file_exists(s.out("ramr/ramrl.shp")));
    EXPECT_FALSE(map_made());
}

TEST_F(SelvorFailures, ProjectionFileThatCannotBeWritten) {
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    std::filesystem::create_directories(s.out("ticks.prj"));
    EXPECT_EQ(1, run_profile(&params));
    EXPECT_FALSE(map_made());
}

TEST_F(SelvorFailures, ExistingOrUnwritableOutputIsNeverReportedAsBuilt) {
    // The host makes no class over an existing shapefile: the build fails and
    // the old file stays as it was.
    std::filesystem::create_directories(s.out("ramr"));
    write_shapefile(s.out("ramr/ramrl"), SHPT_POLYGON, name_field,
                    {feature{{{0, 0, 0, 1, 1, 1, 0, 0}}, {"old"}}});
    EXPECT_EQ(1, run_profile(&params));
    // The host's reason, which names the file, stays before what the system
    // met then: no class to add the relief's field to.
    const std::string reason = ko_win::take_error_description();
    const std::string system_part = u8" — Нет объекта хоста для операции add_field.";
    EXPECT_LT(reason.find(s.out("ramr/ramrl.shp")), reason.find(system_part)) << reason;
    EXPECT_EQ(reason.size() - system_part.size(), reason.find(system_part)) << reason;
    const shapefile_content relief = read_shapefile(s.out("ramr/ramrl.shp"));
    EXPECT_EQ(SHPT_POLYGON, relief.shape_type);
    ASSERT_EQ(1u, relief.values.size());
    EXPECT_EQ("old", relief.values[0][0]);
    // A relief file whose table cannot be made (a folder stands in its way).
    params.relief()->set_relief_file(s.out("new.shp"));
    params.relief()->set_axis_file(s.out("new_axis.shp"));
    params.relief()->set_text_file(s.out("new_text.shp"));
    std::filesystem::create_directories(s.out("new.dbf"));
    EXPECT_EQ(1, run_profile(&params));
}

// A field of a crossing layer that its output cannot take under its own
// name ends the build, which would otherwise lose the field's values: a name
// the output's code page cannot hold, or a second column the same name
// finds. The host's error names the output, the field and why; the new map
// and the relief are never made.
TEST(SelvorFieldCopy, AFieldThatCannotBeCopiedEndsTheBuild) {
    const struct {
        std::vector<field> fields;
        const char* code_page;
        std::string error;
    } cases[] = {
        {{{"NAME", 'C'}, {u8"Βάθος", 'N'}},
         "UTF-8",
         u8"cannot take the field \"Βάθος\": the code page 1251 of its table cannot hold the name"},
        {{{"Name", 'C'}, {"NAME", 'C'}},
         nullptr,
         "cannot take the field \"NAME\": its table has the column \"Name\""},
    };
    for (const auto& c : cases) {
        scene s;
        s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
        s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines({{20, "50"}}));
        s.add_layer("faults", SHPT_ARC, c.fields, {feature{{{50, -5, 50, 5}}, {"f1", "3"}}});
        if (c.code_page)
            std::ofstream(s.in("faults.cpg")) << c.code_page;
        s.open();
        Tko_selvor_params params;
        set_basics(params, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramr/ramrl.shp"));
        add_line_cross(params, s, "faults", s.out("ticks.shp"));
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(1, run_profile(&params)) << c.error;
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos, error.find(s.out("ticks.shp") + " " + c.error)) << error;
        EXPECT_FALSE(document_map(s.document(), "Профиль").IsBound()) << c.error;
        EXPECT_FALSE(file_exists(s.out("ramr/ramrl.shp"))) << c.error;
    }
}

TEST_F(SelvorFailures, AxisFileThatCannotBeWrittenStopsTheOutputs) {
    set_graph(params.grav(), s, "gravok", "Z", s.out("gravl.shp"));
    std::filesystem::create_directories(s.out("ramr/ramrl_axis.shp"));
    Tko_selvor_execute execute;
    const int result = execute.run(&params);
    EXPECT_NE(0, result);
    // The relief file and all three projection files are written; its group
    // is not added, the graph does not run, and the map is still activated.
    EXPECT_TRUE(file_exists(s.out("ramr/ramrl.shp")));
    for (const char* prj : {"ramr/ramrl.prj", "ramr/ramrl_axis.prj", "ramr/ramrl_text.prj"})
        EXPECT_TRUE(file_exists(s.out(prj))) << prj;
    EXPECT_FALSE(file_exists(s.out("gravl.shp")));
    TComInterface<IMap> map = document_map(s.document(), "Профиль");
    ASSERT_TRUE(map);
    EXPECT_TRUE(map_layers(map, false).empty());
    EXPECT_TRUE(map_active());
}

// Host calls of a layer scan that fail: the cursor's next feature (after the
// first), a feature's shape, its value, or the projection or the type of its
// shape. Each
// forwards everything else to the host's own objects.
enum host_failure { next_fails, shape_fails, value_fails, project_fails, type_fails };

// Counts its references and deletes itself after the last.
template <class I> class counted : public I {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_count; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --f_count;
        if (left == 0)
            delete this;
        return left;
    }
    virtual ~counted() {}

protected:
    // Answers for the interfaces the object is, else nothing.
    HRESULT answer(REFIID riid, void** object, std::initializer_list<const IID*> ids) {
        for (const IID* id : ids) {
            if (IsEqualGUID(riid, *id)) {
                *object = static_cast<I*>(this);
                AddRef();
                return S_OK;
            }
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    ULONG f_count = 1;
};

// Holds the host's own object that it forwards to, and the failure it shows.
template <class I> class forwarding : public counted<I> {
public:
    forwarding(I* inner, host_failure failure) : f_inner(inner), f_failure(failure) {}

protected:
    TComInterface<I> f_inner;
    const host_failure f_failure;
};

// A shape whose projection or type fails; its other interfaces are the host
// shape's.
class failing_shape : public forwarding<Esrigeometry_tlb::IGeometry> {
public:
    using forwarding::forwarding;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (answer(riid, object, {&IID_IUnknown, &Esrigeometry_tlb::IID_IGeometry}) == S_OK)
            return S_OK;
        return f_inner->QueryInterface(riid, object);
    }
    HRESULT STDMETHODCALLTYPE get_GeometryType(Esrigeometry_tlb::esriGeometryType* t) override {
        return f_failure == type_fails ? E_FAIL : f_inner->get_GeometryType(t);
    }
    HRESULT STDMETHODCALLTYPE
    get_SpatialReference(Esrigeometry_tlb::ISpatialReference** r) override {
        return f_inner->get_SpatialReference(r);
    }
    HRESULT STDMETHODCALLTYPE
    putref_SpatialReference(Esrigeometry_tlb::ISpatialReference* r) override {
        return f_inner->putref_SpatialReference(r);
    }
    HRESULT STDMETHODCALLTYPE get_IsEmpty(VARIANT_BOOL* empty) override {
        return f_inner->get_IsEmpty(empty);
    }
    HRESULT STDMETHODCALLTYPE SetEmpty() override { return f_inner->SetEmpty(); }
    HRESULT STDMETHODCALLTYPE get_Envelope(Esrigeometry_tlb::IEnvelope** e) override {
        return f_inner->get_Envelope(e);
    }
    HRESULT STDMETHODCALLTYPE Project(Esrigeometry_tlb::ISpatialReference* r) override {
        return f_failure == project_fails ? E_FAIL : f_inner->Project(r);
    }
};

class failing_feature : public forwarding<Esrigeodatabase_tlb::IFeature> {
public:
    using forwarding::forwarding;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        using namespace Esrigeodatabase_tlb;
        return answer(riid, object, {&IID_IUnknown, &IID_IRowBuffer, &IID_IRow, &IID_IFeature});
    }
    HRESULT STDMETHODCALLTYPE get_Value(LONG index, VARIANT* value) override {
        if (f_failure == value_fails)
            return E_FAIL;
        return f_inner->get_Value(index, value);
    }
    HRESULT STDMETHODCALLTYPE put_Value(LONG index, VARIANT value) override {
        return f_inner->put_Value(index, value);
    }
    HRESULT STDMETHODCALLTYPE get_Fields(Esrigeodatabase_tlb::IFields** fields) override {
        return f_inner->get_Fields(fields);
    }
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL* has) override {
        return f_inner->get_HasOID(has);
    }
    HRESULT STDMETHODCALLTYPE get_OID(LONG* oid) override { return f_inner->get_OID(oid); }
    HRESULT STDMETHODCALLTYPE Store() override { return f_inner->Store(); }
    HRESULT STDMETHODCALLTYPE get_Shape(Esrigeometry_tlb::IGeometry** shape) override {
        if (f_failure == shape_fails) {
            *shape = nullptr;
            return E_FAIL;
        }
        const HRESULT result = f_inner->get_Shape(shape);
        if ((f_failure == project_fails || f_failure == type_fails) && *shape) {
            Esrigeometry_tlb::IGeometry* wrapped = new failing_shape(*shape, f_failure);
            (*shape)->Release();
            *shape = wrapped;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE putref_Shape(Esrigeometry_tlb::IGeometry* shape) override {
        return f_inner->putref_Shape(shape);
    }
};

class failing_cursor : public forwarding<Esrigeodatabase_tlb::IFeatureCursor> {
public:
    using forwarding::forwarding;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return answer(riid, object, {&IID_IUnknown, &Esrigeodatabase_tlb::IID_IFeatureCursor});
    }
    HRESULT STDMETHODCALLTYPE NextFeature(Esrigeodatabase_tlb::IFeature** feature) override {
        *feature = nullptr;
        if (f_failure == next_fails && f_read > 0)
            return E_FAIL;
        TComInterface<Esrigeodatabase_tlb::IFeature> next;
        const HRESULT result = f_inner->NextFeature(&next);
        ++f_read;
        if (next)
            *feature = new failing_feature(next, f_failure);
        return result;
    }
    HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) override {
        return f_inner->FindField(name, index);
    }
    HRESULT STDMETHODCALLTYPE get_Fields(Esrigeodatabase_tlb::IFields** fields) override {
        return f_inner->get_Fields(fields);
    }

private:
    int f_read = 0;
};

class failing_class : public forwarding<Esrigeodatabase_tlb::IFeatureClass> {
public:
    using forwarding::forwarding;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        using namespace Esrigeodatabase_tlb;
        if (answer(riid, object, {&IID_IUnknown, &IID_IClass, &IID_IFeatureClass}) == S_OK)
            return S_OK;
        return f_inner->QueryInterface(riid, object);
    }
    HRESULT STDMETHODCALLTYPE get_Fields(Esrigeodatabase_tlb::IFields** fields) override {
        return f_inner->get_Fields(fields);
    }
    HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) override {
        return f_inner->FindField(name, index);
    }
    HRESULT STDMETHODCALLTYPE AddField(Esrigeodatabase_tlb::IField* field) override {
        return f_inner->AddField(field);
    }
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL* has) override {
        return f_inner->get_HasOID(has);
    }
    HRESULT STDMETHODCALLTYPE get_OIDFieldName(BSTR* name) override {
        return f_inner->get_OIDFieldName(name);
    }
    HRESULT STDMETHODCALLTYPE get_ShapeType(Esrigeometry_tlb::esriGeometryType* type) override {
        return f_inner->get_ShapeType(type);
    }
    HRESULT STDMETHODCALLTYPE get_ShapeFieldName(BSTR* name) override {
        return f_inner->get_ShapeFieldName(name);
    }
    HRESULT STDMETHODCALLTYPE get_FeatureType(Esrigeodatabase_tlb::esriFeatureType* type) override {
        return f_inner->get_FeatureType(type);
    }
    HRESULT STDMETHODCALLTYPE CreateFeature(Esrigeodatabase_tlb::IFeature** feature) override {
        return f_inner->CreateFeature(feature);
    }
    HRESULT STDMETHODCALLTYPE GetFeature(LONG oid,
                                         Esrigeodatabase_tlb::IFeature** feature) override {
        return f_inner->GetFeature(oid, feature);
    }
    HRESULT STDMETHODCALLTYPE Search(Esrigeodatabase_tlb::IQueryFilter* filter,
                                     VARIANT_BOOL recycling,
                                     Esrigeodatabase_tlb::IFeatureCursor** cursor) override {
        TComInterface<Esrigeodatabase_tlb::IFeatureCursor> inner;
        const HRESULT result = f_inner->Search(filter, recycling, &inner);
        *cursor = inner ? new failing_cursor(inner, f_failure) : nullptr;
        return result;
    }
    HRESULT STDMETHODCALLTYPE FeatureCount(Esrigeodatabase_tlb::IQueryFilter* filter,
                                           LONG* count) override {
        return f_inner->FeatureCount(filter, count);
    }
};

// A new layer over the scene's layer whose class fails so.
TComInterface<IFeatureLayer> failing_layer(const scene& s, const std::string& name,
                                           host_failure failure) {
    TComInterface<Esrigeodatabase_tlb::IFeatureClass> real;
    s.layer(name)->get_FeatureClass(&real);
    TComInterface<Esrigeodatabase_tlb::IFeatureClass> wrapped;
    wrapped.Attach(new failing_class(real, failure));
    TComInterface<IFeatureLayer> layer = make<IFeatureLayer>(CLSID_FeatureLayer);
    layer->putref_FeatureClass(wrapped);
    return layer;
}

// Every feature loop of the build checks the host's results: a layer that
// cannot be read whole ends the build with 1 before the new map, and no
// partial output is reported as built.
TEST_F(SelvorFailures, HostCallsThatFailWhileALayerIsReadEndTheBuild) {
    // The focus map gets a spatial reference, so that every shape is projected.
    const auto give_focus_map_a_reference = [this] {
        TComInterface<IMap> focus;
        s.document()->get_FocusMap(&focus);
        focus->putref_SpatialReference(make<Esrigeometry_tlb::ISpatialReference>(
            Esrigeometry_tlb::CLSID_UnknownCoordinateSystem));
    };
    give_focus_map_a_reference();
    ASSERT_EQ(0, run_profile(&params)) << "the host's own layers read whole";
    give_focus_map_a_reference(); // the new map is the focus map now
    struct failing_read {
        const char* layer;
        const char* role;
        host_failure failure;
    };
    const failing_read cases[] = {
        {"relief", "relief", next_fails},   {"relief", "relief", shape_fails},
        {"relief", "relief", value_fails},  {"relief", "relief", project_fails},
        {"relief", "relief", type_fails},   {"faults", "lines", next_fails},
        {"faults", "lines", shape_fails},   {"faults", "lines", value_fails},
        {"zone", "polygons", next_fails},   {"zone", "polygons", project_fails},
        {"zone", "polygons", type_fails},   {"gravok", "gravity", next_fails},
        {"gravok", "gravity", value_fails},
    };
    int case_number = 0;
    for (const failing_read& c : cases) {
        // Each case writes into a folder of its own.
        const std::string folder = "case" + std::to_string(++case_number) + "/";
        SCOPED_TRACE(std::string(c.role) + " " + std::to_string(c.failure));
        Tko_selvor_params p;
        set_basics(p, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out(folder + "ramrl.shp"));
        const std::string role = c.role;
        const TComInterface<IFeatureLayer> layer = failing_layer(s, c.layer, c.failure);
        if (role == "relief")
            p.relief()->set_layer(layer);
        if (role == "gravity") {
            set_graph(p.grav(), s, "gravok", "Z", s.out(folder + "gravl.shp"));
            p.grav()->set_layer(layer);
        }
        Tko_selvor_crosses_params* items =
            role == "polygons" ? p.polygon_crosses() : p.line_crosses();
        if (role == "lines" || role == "polygons") {
            Tko_selvor_cross_params* item = items->add_new();
            item->set_layer(layer);
            item->set_file_name(s.out(folder + "cross.shp"));
        }
        const LONG maps_before = ko_test::map_count(s.document());
        EXPECT_EQ(1, run_profile(&p));
        EXPECT_EQ(maps_before, ko_test::map_count(s.document())) << "no new map";
    }
}

// Numbers that are no finite numbers, or whose sums and spans are none, in
// the section, in the isolines or in their values. Each ends the build with 1
// like a value that cannot be read, and no file written before holds a
// non-finite number.
struct nonfinite_case {
    const char* name;
    coords section;
    std::vector<field> fields; // of the relief and of the gravity layer
    std::vector<feature> relief;
    std::vector<feature> grav; // none: no gravity graph
};

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const std::vector<field> text_value = {{"V", 'C'}};

std::vector<feature> at_20_and_80(const std::string& a, const std::string& b) {
    return vertical_isolines({{20, a}, {80, b}});
}

// Every coordinate of every shapefile and every text of every table under
// the folder is a finite number, or no number at all.
void expect_only_finite_numbers(const std::string& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        if (extension == ".shp") {
            EXPECT_TRUE(all_finite(read_shapefile(path))) << path;
        }
        if (extension != ".dbf")
            continue;
        std::string bytes = read_file(path);
        std::transform(bytes.begin(), bytes.end(), bytes.begin(), ::tolower);
        EXPECT_EQ(std::string::npos, bytes.find("nan")) << path;
        EXPECT_EQ(std::string::npos, bytes.find("inf")) << path;
    }
}

TEST(SelvorNonFinite, NumbersThatAreNoFiniteNumbersEndTheBuild) {
    const coords section = {0, 0, 100, 0};
    const std::vector<nonfinite_case> cases = {
        {"NanInTheSection", {0, 0, nan, 0, 100, 0}, value_field, at_20_and_80("50", "20"), {}},
        {"InfinityInTheSection", {0, 0, inf, 0}, value_field, at_20_and_80("50", "20"), {}},
        {"SectionLengthOverflows",
         {-1e308, 0, 1e308, 0},
         value_field,
         at_20_and_80("50", "20"),
         {}},
        // Finite length, but the levels a tenth beyond its end overflow.
        {"SectionNearTheLargestNumber",
         {0, 0, 1.7e308, 0},
         value_field,
         at_20_and_80("50", "20"),
         {}},
        {"IsolineWithANanPoint",
         section,
         value_field,
         {line({20, -5, 20, 5}, "50"), line({80, -5, 80, nan}, "20")},
         {}},
        {"ReliefAllNan", section, value_field, at_20_and_80("nan", "nan"), {}},
        {"ReliefAllInfinite", section, value_field, at_20_and_80("inf", "-inf"), {}},
        {"ReliefSpanOverflows", section, text_value, at_20_and_80("1e308", "-1e308"), {}},
        {"GravityNan", section, value_field, at_20_and_80("50", "20"),
         vertical_isolines({{30, "nan"}})},
        {"GravitySpanOverflows", section, text_value, at_20_and_80("50", "20"),
         at_20_and_80("1e308", "-1e308")},
        {"GravityStretchOverflows", section, text_value, at_20_and_80("50", "20"),
         at_20_and_80("1e-310", "-1e-310")},
    };
    for (const nonfinite_case& c : cases) {
        SCOPED_TRACE(c.name);
        scene s;
        s.add_layer("sect", SHPT_ARC, name_field, {line(c.section, "a")});
        s.add_layer("relief", SHPT_ARC, c.fields, c.relief);
        s.add_layer("faults", SHPT_ARC, name_field, {line({50, -5, 50, 5}, "f1")});
        if (!c.grav.empty())
            s.add_layer("gravl", SHPT_ARC, c.fields, c.grav);
        s.open();
        Tko_selvor_params params;
        const std::string field = c.fields[0].name;
        set_basics(params, s, "sect", 0, "relief", field, 0.0005, 0.002, s.out("ramrl.shp"));
        add_line_cross(params, s, "faults", s.out("ticks.shp"));
        if (!c.grav.empty())
            set_graph(params.grav(), s, "gravl", field, s.out("gravl.shp"));
        EXPECT_EQ(1, run_profile(&params));
        std::filesystem::create_directories(s.out(""));
        expect_only_finite_numbers(s.out(""));
    }
}

} // namespace
