#include "shapefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "code_pages.h"
#include "document_io.h"
#include "ko_win_standin.h"
#include "output_file.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// A file of a shapefile as shapelib's hooks hand it around: its stream and
// the descriptor under it, which the host needs for the files' sizes and the
// table's trim. shapelib looks at no write, flush or close it makes (the
// index and the headers it writes at close among them), so each is checked
// here, and one that fails is noted in the record of output files, naming
// the file. The files of a new shapefile, which the host writes through,
// have a checked stream (ko_win::checked_output_stream), whose every write
// and close goes through write(2) and close(2) and is noted there. An
// existing shapefile's files, which are read far more than written, keep the
// C library's own stream, which reads straight into shapelib's buffers; a
// write of it fails where the hooks see it: a short fwrite, or a positioning,
// flush or close that writes out what was buffered and fails.
struct shape_stream {
    FILE* file;
    int fd;
    std::string path;
    bool checked; // a checked stream: its failures are noted already
    bool wrote = false;
    bool failed = false;
    int error = 0; // the first failure's errno
};

shape_stream* stream_of(SAFile file) {
    return reinterpret_cast<shape_stream*>(file);
}

// The file's handle for shapelib; null with the stream closed when none can
// be made.
SAFile handle_of(FILE* file, int fd, const char* name, bool checked) {
    shape_stream* stream = nullptr;
    try {
        stream = new shape_stream{file, fd, name, checked};
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        errno = ENOMEM;
    }
    return reinterpret_cast<SAFile>(stream);
}

// A stream on the descriptor, checked or the C library's own, for reading
// and, unless read_only, writing. Null with errno, the descriptor closed.
SAFile stream_on(int fd, const char* name, bool checked, bool read_only) {
    FILE* file = checked ? ko_win::checked_output_stream(fd, name, "r+b")
                         : ::fdopen(fd, read_only ? "rb" : "r+b");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    return handle_of(file, fd, name, checked);
}

void note_write_failure(shape_stream& stream, int error);

// shapelib asks for nothing at times, with no buffer to go with it.
SAOffset read_file(void* bytes, SAOffset size, SAOffset count, SAFile file) {
    return size == 0 || count == 0 ? 0 : std::fread(bytes, size, count, stream_of(file)->file);
}

SAOffset write_file(void* bytes, SAOffset size, SAOffset count, SAFile file) {
    if (size == 0 || count == 0)
        return 0;
    shape_stream& stream = *stream_of(file);
    stream.wrote = true;
    const SAOffset written = std::fwrite(bytes, size, count, stream.file);
    if (written != count)
        note_write_failure(stream, errno);
    return written;
}

SAOffset seek_file(SAFile file, SAOffset offset, int whence) {
    shape_stream& stream = *stream_of(file);
    const int result = ::fseeko(stream.file, static_cast<off_t>(offset), whence);
    if (result != 0 && stream.wrote)
        note_write_failure(stream, errno);
    return static_cast<SAOffset>(result);
}

SAOffset tell_file(SAFile file) {
    return static_cast<SAOffset>(::ftello(stream_of(file)->file));
}

int flush_file(SAFile file) {
    shape_stream& stream = *stream_of(file);
    const int result = std::fflush(stream.file);
    if (result != 0)
        note_write_failure(stream, errno);
    return result;
}

int close_file(SAFile file) {
    shape_stream* stream = stream_of(file);
    const int result = std::fclose(stream->file);
    if (result != 0 && stream->wrote)
        note_write_failure(*stream, errno);
    delete stream;
    return result;
}

// The first of an existing shapefile's files that is there but was refused
// while shapelib opened them, named; set while one try at opening lives.
thread_local std::string* g_refusal = nullptr;

class reading {
public:
    explicit reading(std::string& refusal) { g_refusal = &refusal; }
    ~reading() { g_refusal = nullptr; }
    reading(const reading&) = delete;
    reading& operator=(const reading&) = delete;
};

// A file that is not there is not refused: shapelib looks for each file
// under two names (".shp" and ".SHP"), and a table needs no .cpg.
SAFile refuse_reading(const char* name, int error) {
    if (g_refusal && g_refusal->empty() && error != ENOENT && error != ENOTDIR)
        *g_refusal = input_error("the file", name, error, 0);
    errno = error;
    return nullptr;
}

// shapelib's opening of an existing shapefile's files, its .cpg included:
// only a regular file, opened without waiting on a fifo. To be read ("rb",
// "r") the file may be a link; to be updated ("r+b", "rb+") it may not, as
// the host writes through no link: such a shapefile opens to be read only.
SAFile open_existing(const char* name, const char* access) {
    const bool update = std::strchr(access, '+') != nullptr;
    if (access[0] != 'r')
        return refuse_reading(name, EINVAL);
    const int fd = update ? ko_win::open_output_file(name, O_RDWR) : ko_win::open_input_file(name);
    if (fd < 0)
        return refuse_reading(name, errno);
    SAFile stream = stream_on(fd, name, false, !update);
    return stream ? stream : refuse_reading(name, errno);
}

// shapelib's file access, without its messages on standard error: the host
// reports failures itself.
void quiet(const char*) {}
SAHooks* hooks() {
    static SAHooks h = [] {
        SAHooks x;
        SASetupDefaultHooks(&x);
        x.FOpen = open_existing;
        x.FRead = read_file;
        x.FWrite = write_file;
        x.FSeek = seek_file;
        x.FTell = tell_file;
        x.FFlush = flush_file;
        x.FClose = close_file;
        x.Error = quiet;
        return x;
    }();
    return &h;
}

// One try at opening the .shp with its .shx and the .dbf with its .cpg with
// one access. shapelib takes off whatever extension the name it gets ends
// with, so it gets the name with the extension it is to take off. False,
// with what was refused, when a file fails.
bool open_files(const std::string& base, const char* access, SHPHandle& shp, DBFHandle& dbf,
                std::string& refusal) {
    {
        reading during(refusal);
        shp = SHPOpenLL((base + ".shp").c_str(), access, hooks());
        dbf = shp ? DBFOpenLL((base + ".dbf").c_str(), access, hooks()) : nullptr;
    }
    if (shp && dbf && refusal.empty())
        return true;
    if (shp)
        SHPClose(shp);
    if (dbf)
        DBFClose(dbf);
    shp = nullptr;
    dbf = nullptr;
    return false;
}

// The first of the files that a shapefile needs that is not there, named;
// empty when each is. shapelib takes each under its name in lower case or in
// upper case, and says nothing of the one it missed.
std::string missing_file(const std::string& base) {
    for (const char* ext : {"shp", "shx", "dbf"}) {
        std::string upper = ext;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        struct stat st;
        const std::string name = base + "." + ext;
        if (::stat(name.c_str(), &st) != 0 && ::stat((base + "." + upper).c_str(), &st) != 0)
            return "the file " + name + " does not exist";
    }
    return "";
}

// What the opening of files did while one shapefile was created: the files
// it made, to be removed when the creation fails, and the first refusal.
struct creation_log {
    std::vector<made_file> made;
    std::string error;
    int cause = 0; // the errno of that first refusal
};
thread_local creation_log* g_creation = nullptr;

// The log that shapelib's opening writes into while it lives.
class logging {
public:
    explicit logging(creation_log& log) { g_creation = &log; }
    ~logging() { g_creation = nullptr; }
    logging(const logging&) = delete;
    logging& operator=(const logging&) = delete;
};

// Keeps a creation's log out of the way while it lives: a shapefile written
// out as another's files are opened (before they are made) is no part of
// that creation, and a write of it that fails is its own file's failure.
class not_logging {
public:
    not_logging() : saved_(g_creation) { g_creation = nullptr; }
    ~not_logging() { g_creation = saved_; }
    not_logging(const not_logging&) = delete;
    not_logging& operator=(const not_logging&) = delete;

private:
    creation_log* saved_;
};

// A write that fails while a shapefile is created is why the creation
// failed (shapelib says nothing of it). A stream of the C library's own
// notes its first failure in the record of output files; a checked one has
// noted it there already.
void note_write_failure(shape_stream& stream, int error) {
    if (g_creation && g_creation->error.empty()) {
        g_creation->error = output_error(stream.path, error);
        g_creation->cause = error;
    }
    if (!stream.checked && !stream.failed)
        ko_win::note_output_failure(stream.path, error);
    if (!stream.failed)
        stream.error = error;
    stream.failed = true;
}

// The record of output files names the refusal, as it names a write that
// failed, so that the host application tells why the output is not whole.
SAFile refuse_creation(const char* name, int error) {
    if (g_creation && g_creation->error.empty()) {
        g_creation->error = output_error(name, error);
        g_creation->cause = error;
        ko_win::note_output_refusal(name, error);
    }
    errno = error;
    return nullptr;
}

// shapelib's opening while it creates a shapefile: "wb" makes a new file
// (never over a file that is there, never through a link at its name), "r+b"
// reopens the file it has just made, again without following a link.
SAFile open_for_creation(const char* name, const char* access) {
    const bool make = access[0] == 'w';
    if (!make && !(access[0] == 'r' && std::strchr(access, '+')))
        return refuse_creation(name, EINVAL);
    const int fd = ko_win::open_output_file(name, make ? O_WRONLY | O_CREAT | O_EXCL : O_RDWR);
    if (fd < 0)
        return refuse_creation(name, errno);
    if (make && g_creation)
        g_creation->made.push_back({name, ko_win::identity_of(fd)});
    SAFile stream = stream_on(fd, name, true, false);
    return stream ? stream : refuse_creation(name, errno);
}

// Asked to forget a table's code page file, shapelib would delete whatever
// bears its name; the host writes that file itself.
int keep_file(const char*) {
    return 0;
}

SAHooks* creation_hooks() {
    static SAHooks h = [] {
        SAHooks x = *hooks();
        x.FOpen = open_for_creation;
        x.Remove = keep_file;
        return x;
    }();
    return &h;
}

// Makes the .shp, .shx and .dbf as new files. shapelib gets the names with
// their extensions, each of which it takes off again. False when any of them
// fails; the log says what, and what was made.
bool make_files(const std::string& base, int shape_type, SHPHandle& shp, DBFHandle& dbf,
                creation_log& log) {
    {
        logging during(log);
        shp = SHPCreateLL((base + ".shp").c_str(), shape_type, creation_hooks());
        dbf = shp ? DBFCreateLL((base + ".dbf").c_str(), nullptr, creation_hooks()) : nullptr;
    }
    return shp && dbf && log.error.empty();
}

// The code page of a table's language driver (LDID/n, which shapelib gives
// when there is no .cpg); the ANSI code page for one the host does not know.
UINT language_driver_page(int driver) {
    switch (driver) {
    case 201:
        return 1251;
    case 38:
    case 101:
        return 866;
    case 3:
    case 87:
        return 1252;
    default:
        return GetACP();
    }
}

// The code page file shapelib read, under its name in lower case or in
// upper case as shapelib takes it.
std::string code_page_file(const std::string& base) {
    struct stat st;
    const std::string lower = base + ".cpg", upper = base + ".CPG";
    return ::stat(lower.c_str(), &st) != 0 && ::stat(upper.c_str(), &st) == 0 ? upper : lower;
}

// The code page of an open table: the one its .cpg names; without a .cpg
// the one its language driver names; else, and with a .cpg that holds
// nothing but blanks, the ANSI code page. A .cpg that names no code page
// the host reads is refused, naming the file and its text: its texts are
// never read in a page guessed.
bool table_code_page(DBFHandle dbf, const std::string& base, UINT& code_page,
                     std::string& error) {
    const char* named = DBFGetCodePage(dbf);
    const std::string text = named ? named : "";
    if (text.compare(0, 5, "LDID/") == 0) {
        code_page = language_driver_page(std::atoi(text.c_str() + 5));
        return true;
    }
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        code_page = GetACP();
        return true;
    }
    if (code_page_named(text, code_page))
        return true;
    error = "its code page file " + code_page_file(base) + " names " +
            quoted_code_page_text(text) +
            ", a code page the host does not read, so its texts cannot be read";
    return false;
}

} // namespace

esriGeometryType geometry_type_of(int shape_type) {
    switch (shape_type) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
        return esriGeometryPoint;
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
        return esriGeometryMultipoint;
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
        return esriGeometryPolyline;
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
        return esriGeometryPolygon;
    default:
        return esriGeometryNull;
    }
}

int shape_type_of(esriGeometryType type, bool has_z, bool has_m) {
    int base = 0;
    switch (type) {
    case esriGeometryPoint:
        base = SHPT_POINT;
        break;
    case esriGeometryMultipoint:
        base = SHPT_MULTIPOINT;
        break;
    case esriGeometryPolyline:
        base = SHPT_ARC;
        break;
    case esriGeometryPolygon:
        base = SHPT_POLYGON;
        break;
    default:
        return SHPT_NULL;
    }
    return has_z ? base + 10 : has_m ? base + 20 : base;
}

// Opened for update when every file may be written, else to be read only;
// what the second try refused is the reason given.
std::unique_ptr<shapefile> shapefile::open(const std::string& base, std::string& error,
                                           bool to_read) {
    std::unique_ptr<shapefile> f(new shapefile());
    std::string refusal;
    if (to_read || !open_files(base, "rb+", f->shp_, f->dbf_, refusal)) {
        f->read_only_ = true;
        refusal.clear();
        if (!open_files(base, "rb", f->shp_, f->dbf_, refusal)) {
            const std::string missing = refusal.empty() ? missing_file(base) : "";
            error = "cannot open the shapefile " + base + ".shp" +
                    (!missing.empty()  ? ": " + missing
                     : refusal.empty() ? std::string(" with its table")
                                       : " with its table: " + refusal);
            return nullptr;
        }
    }
    f->base_ = base;
    int count = 0;
    SHPGetInfo(f->shp_, &count, &f->shape_type_, nullptr, nullptr);
    if (f->shape_type_ != SHPT_NULL && geometry_type_of(f->shape_type_) == esriGeometryNull) {
        error = "the shapefile " + base + ".shp holds shapes the host does not read";
        return nullptr;
    }
    const std::string fault = f->count_fault();
    if (!fault.empty()) {
        error = "read error in " + base + ".shp: " + fault;
        return nullptr;
    }
    std::string code_page_error;
    if (!table_code_page(f->dbf_, base, f->code_page_, code_page_error)) {
        error = "cannot open the shapefile " + base + ".shp: " + code_page_error;
        return nullptr;
    }
    f->read_shapes_in_place();
    return f;
}

namespace {

long long file_size(SAFile file) {
    struct stat st;
    return ::fstat(stream_of(file)->fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

} // namespace

// shapelib takes the number of records from the index alone: an index that
// names fewer records than the .shp holds (its header mended) would lose the
// last shapes, a table of fewer rows than its header gives would read as
// empty values, and one of other rows than shapes would give shapes the
// values of others. Each is checked once here, from the headers, the index
// entries shapelib keeps and the sizes of the open files. Bytes that the
// .shp's header and size both count past the end of its last indexed record
// are records the index does not name; an index that reaches a little past
// the end is left to shapelib, which reads what such writers make.
std::string shapefile::count_fault() const {
    const int records = shp_->nRecords;
    if (dbf_->nRecords != records)
        return "its index " + base_ + ".shx names " + std::to_string(records) +
               " records, its table " + base_ + ".dbf has " + std::to_string(dbf_->nRecords);
    const long long rows = static_cast<long long>(dbf_->nHeaderLength) +
                           static_cast<long long>(dbf_->nRecordLength) * dbf_->nRecords;
    const long long table = file_size(dbf_->fp);
    if (table < rows)
        return "its table " + base_ + ".dbf holds " + std::to_string(table) + " bytes, less than " +
               std::to_string(rows) + " for the " + std::to_string(dbf_->nRecords) +
               " records its header gives";
    long long end = 100;
    for (int i = 0; i < records; ++i)
        end = std::max(end, 8LL + shp_->panRecOffset[i] + shp_->panRecSize[i]);
    const long long held = std::min<long long>(shp_->nFileSize, file_size(shp_->fpSHP));
    if (held > end)
        return "the " + std::to_string(records) + " records its index " + base_ +
               ".shx names end at byte " + std::to_string(end) + ", the file holds " +
               std::to_string(held) + ": the index does not name every record";
    return "";
}

// A creation that fails removes the files it made, and no other. The record
// of output files names them all the same, after why the creation failed,
// so that the host application tells the output as made and removed, not as
// never made.
std::unique_ptr<shapefile> shapefile::create(const std::string& base, int shape_type,
                                             std::string& error) {
    std::unique_ptr<shapefile> f(new shapefile());
    f->code_page_ = GetACP();
    creation_log log;
    if (!make_files(base, shape_type, f->shp_, f->dbf_, log)) {
        error =
            ko_win::interrupted_error(log.cause)
                ? ko_win::interruption_reason() + " before the shapefile " + base + ".shp was made"
                : "cannot create the shapefile " + base + ".shp" +
                      (log.error.empty() ? std::string() : ": " + log.error);
        f.reset();
        for (const made_file& made : log.made) {
            ko_win::note_output_file(made.path, true, made.identity);
            if (ko_win::names_file(made.path, made.identity))
                std::remove(made.path.c_str());
        }
        return nullptr;
    }
    f->shape_type_ = shape_type;
    f->base_ = base;
    f->made_ = log.made;
    f->table_changed_ = true;
    f->read_shapes_in_place();
    return f;
}

// Over a regular file of its name only: shapelib would write it through a
// link.
bool shapefile::write_code_page(bool& created, ko_win::file_identity& identity,
                                std::string& error) const {
    return write_output_text(base_ + ".cpg", code_page_file_text(code_page_), error, &created,
                             &identity);
}

// A shape read is turned into host geometry and let go before the next read,
// so shapelib may read every shape into one buffer of its own, which grows to
// the largest shape, rather than allocate four arrays a shape.
void shapefile::read_shapes_in_place() {
    SHPSetFastModeReadObject(shp_, TRUE);
}

// The table is trimmed through a descriptor of its own, taken before shapelib
// closes it: the file at its name may no longer be this table by then.
shapefile::~shapefile() {
    if (shp_)
        SHPClose(shp_);
    if (dbf_) {
        const long long size = table_size();
        const bool trims = !read_only_ && table_changed_;
        const int fd = trims ? ::dup(stream_of(dbf_->fp)->fd) : -1;
        DBFClose(dbf_);
        if (fd >= 0) {
            trim_table(fd, size);
            if (::close(fd) != 0)
                ko_win::note_output_failure(base_ + ".dbf", errno);
        }
    }
}

long long shapefile::table_size() const {
    return static_cast<long long>(dbf_->nHeaderLength) +
           static_cast<long long>(dbf_->nRecordLength) * dbf_->nRecords + 1;
}

// A trim that fails leaves bytes after the end marker that the table's
// header does not count: the table is not as written, and the record says so.
void shapefile::trim_table(int fd, long long size) const {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > size &&
        ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        ko_win::note_output_failure(base_ + ".dbf", errno);
}

// A write the C library put off fails later, in a write of another record
// or a positioning: what failed is the file, whichever call it showed in.
std::string shapefile::write_failure() const {
    for (SAFile file : {shp_->fpSHP, shp_->fpSHX, dbf_->fp}) {
        const shape_stream* stream = file ? stream_of(file) : nullptr;
        if (stream && stream->failed)
            return ko_win::interrupted_error(stream->error)
                       ? ko_win::interruption_reason() + " before " + stream->path +
                             " was written in full"
                       : stream->path + " was not written in full: " +
                             std::strerror(stream->error != 0 ? stream->error : EIO);
    }
    return "";
}

int shapefile::record_count() const {
    int count = 0;
    SHPGetInfo(shp_, &count, nullptr, nullptr, nullptr);
    return count;
}

std::vector<vertex> shapefile::bounds() const {
    int count = 0;
    double lo[4] = {}, hi[4] = {};
    SHPGetInfo(shp_, &count, nullptr, lo, hi);
    if (count == 0)
        return {};
    return {{lo[0], lo[1]}, {hi[0], hi[1]}};
}

bool shapefile::record_deleted(int record) const {
    return record < DBFGetRecordCount(dbf_) && DBFIsRecordDeleted(dbf_, record);
}

std::string shapefile::encode(const std::u16string& text) const {
    return ko_win::from_utf16(code_page_, text);
}

std::u16string shapefile::decode(const char* text) const {
    return ko_win::to_utf16(code_page_, text ? text : "");
}

// The index and the headers are written here once for what was written
// before, and not again at close: shapelib writes them at close only while
// it counts the files as updated since. SHPWriteHeader flushes the streams
// of the .shp and the .shx, and DBFUpdateHeader writes the record it holds
// and flushes the table's stream, so the descriptors hold every byte (a
// kill from then on loses none), and shapelib places the streams anew
// before each transfer. A flush may come while another shapefile is being
// created (as its files are opened): its failures stay its own.
void shapefile::flush() {
    if (read_only_)
        return;
    const not_logging own_failures;
    if (shp_->bUpdated) {
        SHPWriteHeader(shp_);
        shp_->bUpdated = FALSE;
    }
    DBFUpdateHeader(dbf_);
    dbf_->bUpdated = FALSE;
    if (table_changed_)
        trim_table(stream_of(dbf_->fp)->fd, table_size());
}

} // namespace ko_host
