#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_objects.h"

namespace {

namespace fs = std::filesystem;

// "Профиль" in 1251 and in UTF-8.
const std::string folder_1251 = "\xCF\xF0\xEE\xF4\xE8\xEB\xFC";
const std::string folder_utf8 = "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C";

struct code_page_guard {
    ~code_page_guard() { ko_win::set_ansi_code_page(1251); }
};

// This test program is linked with ko_win_crt: its fopen is the 8-bit one.
TEST(Crt, PathsAreReadInTheAnsiCodePageWithBackslashes) {
    temp_registry temp;
    fs::create_directories(temp.dir + "/" + folder_utf8);
    std::string path = temp.dir + "\\" + folder_1251 + "\\a.txt";
    FILE* f = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(nullptr, f);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(temp.dir + "/" + folder_utf8 + "/a.txt"));
    std::string moved = temp.dir + "\\" + folder_1251 + "\\b.txt";
    EXPECT_EQ(0, std::rename(path.c_str(), moved.c_str()));
    EXPECT_TRUE(fs::exists(temp.dir + "/" + folder_utf8 + "/b.txt"));
    EXPECT_EQ(0, std::remove(moved.c_str()));
    EXPECT_FALSE(fs::exists(temp.dir + "/" + folder_utf8 + "/b.txt"));
    EXPECT_EQ(nullptr, std::fopen((temp.dir + "\\missing\\c.txt").c_str(), "rb"));
}

TEST(Crt, AnotherCodePageNamesAnotherFolder) {
    code_page_guard guard;
    temp_registry temp;
    ASSERT_TRUE(ko_win::set_ansi_code_page(1252));
    std::string path = temp.dir + "/\xCF.txt"; // "Ï" in 1252
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(temp.dir + "/\xC3\x8F.txt"));
    EXPECT_EQ(temp.dir + "/\xC3\x8F.txt", ko_win::native_path(path));
    EXPECT_EQ(path, ko_win::ansi_path(temp.dir + "/\xC3\x8F.txt"));
}

// A name the platform does not allow is refused, not made: a '?' stands for
// a character the ANSI code page lacks, and would join unrelated names.
TEST(Crt, NamesThePlatformDoesNotAllowAreRefused) {
    temp_registry temp;
    for (const char* name : {"/a?b.txt", "\\x*.txt", "/a:b.txt", "/a|b.txt", "/a\tb.txt"}) {
        errno = 0;
        EXPECT_EQ(nullptr, std::fopen((temp.dir + name).c_str(), "wb")) << name;
        EXPECT_EQ(EINVAL, errno) << name;
        EXPECT_NE(0, std::rename((temp.dir + "/k.txt").c_str(), (temp.dir + name).c_str()));
    }
    EXPECT_TRUE(fs::is_empty(temp.dir));
    std::string ansi;
    for (const char* name : {"/t/Ελληνικά", "/t/出力", "/t/Straße", "/t/\xFF"})
        EXPECT_FALSE(ko_win::exact_ansi_path(name, ansi)) << name;
    EXPECT_TRUE(ansi.empty());
    ASSERT_TRUE(ko_win::exact_ansi_path("/t/" + folder_utf8, ansi));
    EXPECT_EQ("/t/" + folder_1251, ansi);
    EXPECT_TRUE(ko_win::valid_path("c:\\a\\b.shp"));
}

std::string content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file opened to be written is never written through a link at its name:
// a symbolic link, dangling or not, and a file with a second name are
// refused, and what they lead to stays as it was.
TEST(Crt, WritingNeverGoesThroughALinkAtTheName) {
    enum link_kind { dangling, symbolic, hard };
    struct refused_case {
        const char* mode;
        link_kind kind;
        int error;
    };
    const std::vector<refused_case> cases = {
        {"wb+", dangling, ELOOP}, {"wb+", symbolic, ELOOP}, {"wt", symbolic, ELOOP},
        {"a", symbolic, ELOOP},   {"r+b", symbolic, ELOOP}, {"wb+", hard, EMLINK},
        {"wt", hard, EMLINK},     {"r+", hard, EMLINK},     {"wx", symbolic, EEXIST},
    };
    temp_registry temp;
    const std::string document = temp.dir + "/document.json";
    const std::string stray = temp.dir + "/stray.shp";
    const std::string name = temp.dir + "\\out.prj";
    const std::string native = ko_win::native_path(name);
    put(document, "the document");
    for (const refused_case& c : cases) {
        fs::remove(native);
        if (c.kind == hard)
            fs::create_hard_link(document, native);
        else
            fs::create_symlink(c.kind == dangling ? stray : document, native);
        errno = 0;
        EXPECT_EQ(nullptr, std::fopen(name.c_str(), c.mode)) << c.mode << " " << c.kind;
        EXPECT_EQ(c.error, errno) << c.mode << " " << c.kind;
        EXPECT_EQ("the document", content(document)) << c.mode << " " << c.kind;
        EXPECT_FALSE(fs::exists(stray)) << c.mode << " " << c.kind;
    }
    // A stream reopened onto such a name is refused the same way.
    FILE* f = std::fopen((temp.dir + "/other.txt").c_str(), "w");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(nullptr, std::freopen(name.c_str(), "w", f));
    EXPECT_EQ("the document", content(document));
    // Reading follows a link as the C library does.
    fs::remove(native);
    fs::create_symlink(document, native);
    f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    // Something other than a regular file is refused: a fifo (its reader
    // opened here, so that no open waits for one).
    const std::string fifo = temp.dir + "/fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_LE(0, reader);
    f = std::fopen(fifo.c_str(), "w");
    EXPECT_EQ(nullptr, f);
    if (f != nullptr)
        std::fclose(f);
    ::close(reader);
}

// The modes the writers use keep their meaning on a regular file: "w" creates
// it or empties it, "r+" updates it in place, "x" wants it new.
TEST(Crt, WritingModesOnARegularFile) {
    temp_registry temp;
    const std::string path = temp.dir + "\\a.shp";
    const std::string native = ko_win::native_path(path);
    FILE* f = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(nullptr, f);
    std::fputs("first", f);
    std::fseek(f, 0, SEEK_SET);
    char back[6] = {};
    EXPECT_EQ(5u, std::fread(back, 1, 5, f));
    EXPECT_STREQ("first", back);
    std::fclose(f);
    f = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("second", f);
    std::fclose(f);
    EXPECT_EQ("second", content(native));
    f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::fputs("S", f);
    std::fclose(f);
    EXPECT_EQ("Second", content(native));
    f = std::fopen(path.c_str(), "a");
    ASSERT_NE(nullptr, f);
    std::fputs("!", f);
    std::fclose(f);
    EXPECT_EQ("Second!", content(native));
    errno = 0;
    EXPECT_EQ(nullptr, std::fopen(path.c_str(), "wx"));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ(nullptr, std::fopen((temp.dir + "/missing.txt").c_str(), "r+"));
    f = std::fopen((temp.dir + "/new.txt").c_str(), "wbx");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
}

// Every opening for writing goes into the record of output files, with
// whether it made the file: only a file a build made may be removed after a
// failure, never one that was there before ("w" empties it, "a" and "r+"
// keep it). A refusal is recorded with its errno; a file only read is not
// recorded.
TEST(Crt, TheRecordOfOutputsSaysWhichFileEachOpeningMade) {
    temp_registry temp;
    const std::string there = temp.dir + "/there.prj";
    put(there, "old");
    fs::create_symlink(there, temp.dir + "/link.prj");
    const struct {
        const char* name;
        const char* mode;
        bool opened;
        bool created;
    } cases[] = {
        {"/new_w.shp", "wb+", true, true},  {"/there.prj", "wt", true, false},
        {"/new_a.txt", "a", true, true},    {"/there.prj", "a", true, false},
        {"/there.prj", "r+b", true, false}, {"/new_x.dbf", "wbx", true, true},
        {"/link.prj", "wt", false, false},  {"/there.prj", "rb", true, false},
    };
    ko_win::clear_output_files();
    std::vector<ko_win::output_file> expected;
    for (const auto& c : cases) {
        const std::string native = temp.dir + c.name;
        FILE* f = std::fopen(native.c_str(), c.mode);
        EXPECT_EQ(c.opened, f != nullptr) << c.name << " " << c.mode;
        if (f != nullptr)
            std::fclose(f);
        if (c.mode[0] != 'r' || c.mode[1] == '+')
            expected.push_back({native, c.opened ? 0 : ELOOP, c.created});
    }
    ko_win::note_output_file(temp.dir + "/noted.cpg", true);
    expected.push_back({temp.dir + "/noted.cpg", 0, true});
    const std::vector<ko_win::output_file> record = ko_win::output_files();
    ASSERT_EQ(expected.size(), record.size());
    for (size_t i = 0; i < record.size(); ++i) {
        EXPECT_EQ(expected[i].path, record[i].path) << i;
        EXPECT_EQ(expected[i].error, record[i].error) << record[i].path;
        EXPECT_EQ(expected[i].created, record[i].created) << record[i].path;
    }
    ASSERT_EQ(1u, ko_win::refused_outputs().size());
    EXPECT_EQ(temp.dir + "/link.prj", ko_win::refused_outputs()[0].path);
    ko_win::clear_output_files();
    EXPECT_TRUE(ko_win::output_files().empty());
}

// A host's handler runs before each opening for writing, the file not yet
// made, and not again for an opening it makes itself (it would recurse for
// ever); an opening to read does not call it.
TEST(Crt, TheOutputOpeningHandlerRunsBeforeEachOpeningForWriting) {
    temp_registry temp;
    const std::string output = temp.dir + "/out.shp";
    const std::string own = temp.dir + "/own.shx";
    std::vector<std::string> calls;
    const ko_win::output_opening_handler previous = ko_win::set_output_opening_handler([&] {
        calls.push_back(fs::exists(output) ? "there" : "not there");
        FILE* f = std::fopen(own.c_str(), "wb");
        if (f != nullptr)
            std::fclose(f);
    });
    for (const char* mode : {"wb", "r+b", "rb"}) {
        FILE* f = std::fopen(output.c_str(), mode);
        EXPECT_NE(nullptr, f) << mode;
        if (f != nullptr)
            std::fclose(f);
    }
    ko_win::set_output_opening_handler(previous);
    EXPECT_EQ((std::vector<std::string>{"not there", "there"}), calls);
    EXPECT_TRUE(fs::exists(own));
}

} // namespace

// Inputs are read only when they are regular files, and a small file's bound
// is kept before anything is read: a fifo must not hold the reader, a device
// such as /dev/zero must not feed it without end.
TEST(Crt, InputsAreRegularFilesReadWithinTheirBound) {
    temp_registry temp;
    const std::string fifo = temp.dir + "/fifo", text = temp.dir + "/a.prj";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    std::ofstream(text) << "GEOGCS[]";
    std::string content = "stale";
    struct {
        std::string path;
        size_t bound;
        int error;
    } refused[] = {
        {fifo, 100, EINVAL}, {"/dev/zero", 100, EINVAL},        {temp.dir, 100, EINVAL},
        {text, 7, EFBIG},    {temp.dir + "/none", 100, ENOENT},
    };
    for (const auto& c : refused) {
        if (c.error != EFBIG) {
            EXPECT_EQ(-1, ko_win::open_input_file(c.path)) << c.path;
        }
        EXPECT_FALSE(ko_win::read_input_file(c.path, c.bound, content)) << c.path;
        EXPECT_EQ(c.error, errno) << c.path;
        EXPECT_TRUE(content.empty()) << c.path;
    }
    // The run-time library's reading modes take the same rule (the fifo is
    // held open here, so that the test fails rather than waits without it).
    const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_LE(0, held);
    errno = 0;
    EXPECT_EQ(nullptr, std::fopen(fifo.c_str(), "rb"));
    EXPECT_EQ(EINVAL, errno);
    FILE* f = std::fopen(text.c_str(), "r");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(nullptr, std::freopen(fifo.c_str(), "r", f));
    ::close(held);
    ASSERT_TRUE(ko_win::read_input_file(text, 8, content));
    EXPECT_EQ("GEOGCS[]", content);
    const int fd = ko_win::open_input_file(text);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(0, ::fcntl(fd, F_GETFL) & O_NONBLOCK); // blocking once it passed
    ::close(fd);
}
