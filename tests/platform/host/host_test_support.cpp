#include "host_test_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace host_test {
namespace {

// COM initialised and the host's classes registered for the whole run.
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

std::string text(BSTR s) {
    std::string t = s ? ko_win::utf16_to_utf8(std::u16string(s, SysStringLen(s))) : "";
    SysFreeString(s);
    return t;
}

temp_folder::temp_folder() {
    char pattern[] = "/tmp/ko_host_XXXXXX";
    dir_ = mkdtemp(pattern);
}

temp_folder::~temp_folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string temp_folder::path(const std::string& name) const {
    return name.empty() ? dir_.string() : (dir_ / name).string();
}

TComInterface<IFeatureWorkspace> open_workspace(const std::string& folder) {
    auto factory =
        make<IWorkspaceFactory>(Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory);
    TComInterface<IWorkspace> workspace;
    EXPECT_EQ(S_OK, factory->OpenFromFile(bstr(folder), 0, &workspace));
    return TComInterface<IFeatureWorkspace>(workspace.get());
}

TComInterface<IFields> make_fields(esriGeometryType type,
                                   std::initializer_list<attribute> attributes,
                                   ISpatialReference* reference) {
    auto fields = make<IFieldsEdit>(CLSID_Fields);
    auto oid = make<IFieldEdit>(CLSID_Field);
    oid->put_Name(bstr("OBJECTID"));
    oid->put_Type(esriFieldTypeOID);
    fields->AddField(oid);
    auto definition = make<IGeometryDefEdit>(CLSID_GeometryDef);
    definition->put_GeometryType(type);
    definition->putref_SpatialReference(reference);
    auto shape = make<IFieldEdit>(CLSID_Field);
    shape->put_Name(bstr("SHAPE"));
    shape->put_Type(esriFieldTypeGeometry);
    shape->putref_GeometryDef(definition);
    fields->AddField(shape);
    for (const attribute& a : attributes) {
        auto field = make<IFieldEdit>(CLSID_Field);
        field->put_Name(bstr(a.name));
        field->put_Type(a.type);
        field->put_Length(a.width);
        fields->AddField(field);
    }
    return TComInterface<IFields>(fields.get());
}

TComInterface<IPoint> point(double x, double y) {
    auto p = make<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
}

TComInterface<IGeometry> shape(esriGeometryType type,
                               std::initializer_list<std::vector<double>> parts) {
    bool polygon = type == esriGeometryPolygon;
    auto whole = make<IGeometryCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    for (const auto& xy : parts) {
        auto part = make<IPointCollection>(polygon ? CLSID_Ring : CLSID_Path);
        for (size_t i = 0; i + 1 < xy.size(); i += 2)
            part->AddPoint(point(xy[i], xy[i + 1]), nullptr, nullptr);
        whole->AddGeometry(TComInterface<IGeometry>(part.get()), nullptr, nullptr);
    }
    return TComInterface<IGeometry>(whole.get());
}

std::vector<std::vector<double>> parts_of(IGeometry* shape) {
    std::vector<std::vector<double>> result;
    TComInterface<IGeometryCollection> parts(shape);
    LONG count = 0;
    parts->get_GeometryCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IGeometry> part;
        parts->get_Geometry(i, &part);
        TComInterface<IPointCollection> points(part.get());
        LONG n = 0;
        points->get_PointCount(&n);
        std::vector<double> xy;
        for (LONG j = 0; j < n; ++j) {
            TComInterface<IPoint> p;
            points->get_Point(j, &p);
            double x = 0, y = 0;
            p->QueryCoords(&x, &y);
            xy.push_back(x);
            xy.push_back(y);
        }
        result.push_back(xy);
    }
    return result;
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

} // namespace host_test
