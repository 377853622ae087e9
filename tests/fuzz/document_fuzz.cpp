// Fuzz target: the host's reader of document descriptions. Every input ends
// in a document or a document error; an opened document gives its outline
// and its description, and that description opens again.
#include <shapefil.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "ko_host_standin.h"

namespace {

const char* const utm_37n =
    "PROJCS[\"WGS_1984_UTM_Zone_37N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",39.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// A shapefile of one feature with the fields the sample's layers carry.
void write_shapefile(const std::string& path, int type) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Drops the four characters of ".shp": "…/shape/sectl.shp" becomes "…/shape/sectl", the base
    // SHPCreate adds .shp and .shx to; the .dbf is named in full.
    const std::string base = path.substr(0, path.size() - 4);
    SHPHandle shp = SHPCreate(base.c_str(), type);
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    if (!shp || !dbf)
        ko_fuzz::fail("cannot write " + path);
    // The points (0,0), (10,0), (10,10), (0,0) end where they start, so they also make a closed
    // polygon ring; a point takes only the first.
    double x[] = {0, 10, 10, 0}, y[] = {0, 0, 10, 0};
    SHPObject* o = SHPCreateSimpleObject(type, type == SHPT_POINT ? 1 : 4, x, y, nullptr);
    // An index of -1 appends the shape as a new record.
    SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
    // The fields come before the first record is written.
    DBFAddField(dbf, "NAME", FTString, 20, 0);
    DBFAddField(dbf, "ABS", FTDouble, 12, 3);
    // Record 0 gets "a" in NAME (field 0) and 10 in ABS (field 1).
    DBFWriteStringAttribute(dbf, 0, 0, "a");
    DBFWriteDoubleAttribute(dbf, 0, 1, 10);
    // Closing writes out the headers; the files are complete only after it.
    SHPClose(shp);
    DBFClose(dbf);
}

// The files the seed descriptions name, small, in a folder of their own.
std::string make_fixture() {
    const std::string root = ko_fuzz::scratch() + "/document";
    for (const char* name : {"sectl", "physl", "gravl", "magnl"})
        write_shapefile(root + "/area1/shape/" + name + ".shp", SHPT_ARC);
    for (const char* name : {"TECT_faults", "drud_veins", "faults_misc"})
        write_shapefile(root + "/area1/geology/" + std::string(name) + ".shp", SHPT_ARC);
    for (const char* name : {"STRA_units", "TECT_zones", "PETR_bodies"})
        write_shapefile(root + "/area1/geology/" + std::string(name) + ".shp", SHPT_POLYGON);
    for (const char* name :
         {"ramr/ramrl", "ramr/ramrl_axis", "gfys/gravl", "gfys/gravl_axis", "TECT/TECT_faults"})
        write_shapefile(root + "/geols1/" + name + ".shp", SHPT_ARC);
    for (const char* name : {"ramr/ramrl_text", "gfys/gravl_text"})
        write_shapefile(root + "/geols1/" + std::string(name) + ".shp", SHPT_POINT);
    write_shapefile(root + "/geols1/STRA/STRA_units.shp", SHPT_POLYGON);
    // Only sectl gets a projection file, the UTM zone 37N text above.
    ko_fuzz::write_file(root + "/area1/shape/sectl.prj", reinterpret_cast<const uint8_t*>(utm_37n),
                        std::strlen(utm_37n));
    return root;
}

const std::string& fixture() {
    // Built on the first call only, so every input sees the same folder and files.
    static const std::string root = make_fixture();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ko_fuzz::start_host();
    // Writes the fixture before any input is read.
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Takes all size bytes as they are, zero bytes included.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string saved;
    try {
        auto application = ko_host::load_document(text, fixture(), "fuzz.json");
        ko_host::document_outline(application);
        saved = ko_host::document_json(application, fixture());
    } catch (const ko_host::document_error&) {
        return 0;
    }
    try {
        // A description that the host wrote out has to open again; a document error here is a
        // finding, not an accepted result.
        ko_host::load_document(saved, fixture(), "saved.json");
    } catch (const ko_host::document_error& e) {
        ko_fuzz::fail(std::string("a saved description does not open again: ") + e.what());
    }
    return 0;
}
