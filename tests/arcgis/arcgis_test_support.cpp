#include "arcgis_test_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "esri_com/esridatasourcesfile_tlb.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace arcgis_test {
namespace {

class host_environment : public ::testing::Environment {
public:
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_EQ(S_OK, ko_host::register_classes());
    }
    void TearDown() override {
        ko_host::revoke_classes();
        CoUninitialize();
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new host_environment);

} // namespace

message_boxes::message_boxes() {
    ko_win::set_message_box_handler([this](const ko_win::message_box_call& call) {
        calls.push_back(call);
        return IDOK;
    });
}

message_boxes::~message_boxes() {
    ko_win::set_message_box_handler(nullptr);
}

temp_folder::temp_folder() {
    char pattern[] = "/tmp/ko_arcgis_XXXXXX";
    dir_ = mkdtemp(pattern);
}

temp_folder::~temp_folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string temp_folder::path(const std::string& tail) const {
    return dir_.string() + tail;
}

void fill_path(Tko_pp2d& path, const coords& xy) {
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        path.add_point(Tko_point2d{xy[i], xy[i + 1]});
}

void fill_object(Tko_op2d& object, std::initializer_list<coords> parts) {
    for (const coords& xy : parts)
        fill_path(*object.add_part(), xy);
}

std::vector<coords> object_parts(const Tko_op2d& object) {
    std::vector<coords> result;
    for (unsigned i = 0; i < object.count(); ++i) {
        coords xy;
        for (unsigned j = 0; j < object.part(i)->count(); ++j) {
            xy.push_back(object.part(i)->point(j).x);
            xy.push_back(object.part(i)->point(j).y);
        }
        result.push_back(xy);
    }
    return result;
}

coords host_points(IPointCollection* points) {
    coords xy;
    LONG n = 0;
    points->get_PointCount(&n);
    for (LONG j = 0; j < n; ++j) {
        TComInterface<IPoint> p;
        points->get_Point(j, &p);
        double x = 0, y = 0;
        p->QueryCoords(&x, &y);
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

std::vector<coords> host_parts(IUnknown* shape) {
    std::vector<coords> result;
    TComInterface<IGeometryCollection> parts(shape);
    LONG count = 0;
    parts->get_GeometryCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IGeometry> part;
        parts->get_Geometry(i, &part);
        result.push_back(host_points(TComInterface<IPointCollection>(part.get())));
    }
    return result;
}

std::string utf8(BSTR text) {
    std::string t = text ? ko_win::utf16_to_utf8(std::u16string(text, SysStringLen(text))) : "";
    SysFreeString(text);
    return t;
}

bstr::bstr(const std::string& utf8) : b_(SysAllocString(ko_win::utf8_to_utf16(utf8).c_str())) {}
bstr::~bstr() {
    SysFreeString(b_);
}

TComInterface<IFeatureClass> host_class(const std::string& folder, const std::string& name,
                                        esriGeometryType type,
                                        std::initializer_list<attribute> attributes,
                                        const char* oid_name) {
    auto factory =
        make<IWorkspaceFactory>(Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory);
    TComInterface<IWorkspace> workspace;
    factory->OpenFromFile(bstr(folder), 0, &workspace);
    auto fields = make<IFieldsEdit>(CLSID_Fields);
    auto oid = make<IFieldEdit>(CLSID_Field);
    oid->put_Name(bstr(oid_name));
    oid->put_Type(esriFieldTypeOID);
    fields->AddField(oid);
    auto definition = make<IGeometryDefEdit>(CLSID_GeometryDef);
    definition->put_GeometryType(type);
    auto shape = make<IFieldEdit>(CLSID_Field);
    shape->put_Name(bstr("SHAPE"));
    shape->put_Type(esriFieldTypeGeometry);
    shape->putref_GeometryDef(definition);
    fields->AddField(shape);
    for (const attribute& a : attributes) {
        auto field = make<IFieldEdit>(CLSID_Field);
        field->put_Name(bstr(a.name));
        field->put_Type(a.type);
        field->put_Length(a.length);
        fields->AddField(field);
    }
    TComInterface<IFeatureClass> result;
    TComInterface<IFeatureWorkspace>(workspace.get())
        ->CreateFeatureClass(bstr(name), fields, nullptr, nullptr, esriFTSimple, bstr("SHAPE"),
                             bstr(""), &result);
    return result;
}

std::vector<std::string> field_names(IFields* fields) {
    std::vector<std::string> names;
    LONG count = 0;
    fields->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> field;
        fields->get_Field(i, &field);
        BSTR name = nullptr;
        field->get_Name(&name);
        names.push_back(utf8(name));
    }
    return names;
}

std::vector<std::string> class_field_names(IFeatureClass* feature_class) {
    TComInterface<IFields> fields;
    feature_class->get_Fields(&fields);
    return field_names(fields);
}

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

} // namespace arcgis_test
