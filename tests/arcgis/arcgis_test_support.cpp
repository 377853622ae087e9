/*
 * Builds the system's own paths and multi-part objects from flat coordinate lists, creates
 * shapefile feature classes through the host's workspace and reads field names back from fields or
 * classes. Linking it in also registers the shared host environment with googletest.
 */
#include "arcgis_test_support.h"

#include "support/host_environment.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace arcgis_test {
namespace {

// Registering during static initialisation makes googletest set the host environment up before any
// test of the binary runs. The pointer is kept only so that the call is made.
const auto* environment = ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);

} // namespace

void fill_path(Tko_pp2d& path, const coords& xy) {
    // The list is read as x, y pairs, and an odd trailing value is dropped: {1, 2, 3} gives the
    // single point (1, 2).
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        path.add_point(Tko_point2d{xy[i], xy[i + 1]});
}

void fill_object(Tko_op2d& object, std::initializer_list<coords> parts) {
    for (const coords& xy : parts)
        fill_path(*object.add_part(), xy);
}

TComInterface<IFeatureClass> host_class(const std::string& folder, const std::string& name,
                                        esriGeometryType type,
                                        std::initializer_list<attribute> attributes,
                                        const char* oid_name) {
    TComInterface<IFeatureClass> result;
    ko_test::open_workspace(folder)->CreateFeatureClass(
        bstr(name), ko_test::make_fields(type, attributes, nullptr, oid_name), nullptr, nullptr,
        esriFTSimple, bstr("SHAPE"), bstr(""), &result);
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

} // namespace arcgis_test
