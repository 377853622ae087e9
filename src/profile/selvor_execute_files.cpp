// Output folders and the projection file beside every output shapefile.
#include "profile/selvor_execute.h"

#include <cstdio>

#include <sysutils.hpp>

#include "core/message_table.h"

const char* const selvor_prj_text =
    "PROJCS[\"VIDUDO\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],"
    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],"
    "PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],"
    "UNIT[\"<custom>\",0.01]]";

// The folder part of the path with every missing parent. A path without a
// folder part (an empty one included) raises the class library's
// input-output error, which ends the build, naming the output. False when a
// folder cannot be made; the output is then still attempted and fails there.
bool Tko_selvor_execute::make_folders(const char* path) {
    try {
        return ForceDirectories(ExtractFilePath(path));
    } catch (const EInOutError& e) {
        throw EInOutError("Не создаётся папка выходного файла \"" + String(path) +
                              "\": в имени нет папки.",
                          e.ErrorCode);
    }
}

// Writes the projection text, once and with no line end, into the path with
// the extension ".prj", overwriting what is there. A projection file that
// cannot be written ends the build: coordinates without their unit are wrong
// data. The run-time library refuses a link at the name (a symbolic link, or
// a file with a second name), which would carry the text into another file.
// The failure is also handed to the message sink, which names the file: the
// exception's own text ends with the build.
void Tko_selvor_execute::write_prj(const char* path) {
    const String prj_path = ChangeFileExt(path, ".prj");
    FILE* file = fopen(prj_path.c_str(), "wt");
    if (file == nullptr) {
        report_error_text(msg_cannot_open_file, prj_path.c_str());
        throw EInOutError("Не создаётся файл " + prj_path + ".");
    }
    const bool written = fprintf(file, "%s", selvor_prj_text) >= 0;
    const bool closed = fclose(file) == 0;
    if (!written || !closed) {
        report_error_text(msg_write_error, prj_path.c_str());
        throw EInOutError("Не записывается файл " + prj_path + ".");
    }
}
