/*
 * Tests lookup of message texts by group and index, the global language switch, and the report
 * functions that format a message and pass it to ko_error_sink. message_table holds two blocks of
 * message_block_size entries, English first and Russian second. message_language 1 selects
 * Russian, and the other values tried give English. Language_guard restores the setting at scope
 * exit, so tests do not leak a changed language into each other.
 */
#include "core/message_table.h"

#include "recording_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the language setting after a test that changes it.
class Language_guard {
public:
    // Saves the current value before overwriting it, so the destructor restores it even when an
    // assertion leaves the test early.
    explicit Language_guard(int language) : f_saved(message_language) {
        message_language = language;
    }
    ~Language_guard() { message_language = f_saved; }

private:
    int f_saved;
};

TEST(MessageTable, StartsRussianWithNoSink) {
    // The default state: Russian texts and no sink installed.
    EXPECT_EQ(message_language, 1);
    EXPECT_EQ(ko_error_sink, nullptr);
}

TEST(MessageTable, ErrorTextsInBothLanguages) {
    EXPECT_STREQ(message_text(msg_group_errors, msg_cannot_open_file),
                 "Не могу открыть файл: \"%s\"");
    EXPECT_STREQ(message_text(10, 0), "Недостаточно свободной памяти. Размер выделяемой паяти: %d");
    EXPECT_STREQ(message_text(10, 2), "Ошибка чтения из файла: \"%s\"");
    EXPECT_STREQ(message_text(10, 3), "Ошибка записи в файл: \"%s\"");
    // Every value other than 1 tried here, including negative ones, selects the English block.
    for (int language : {0, 2, -1}) {
        Language_guard guard(language);
        EXPECT_STREQ(message_text(10, 0), "Not enough memory. Size to alloc: %d");
        EXPECT_STREQ(message_text(10, 1), "Can't open file: \"%s\"");
        EXPECT_STREQ(message_text(10, 2), "Error reading file: \"%s\"");
        EXPECT_STREQ(message_text(10, 3), "Error writing file: \"%s\"");
    }
}

TEST(MessageTable, OutOfRangeGivesUnknown) {
    // Indices past a group's last entry, negative indices and unknown groups all give "unknown
    // str". Group 11 has only index 0, and group 6 ends at 35.
    const int cases[][2] = {{10, 4}, {10, -1}, {-1, 0}, {12, 0}, {11, 1}, {0, 5}, {6, 36}};
    for (const auto& c : cases)
        EXPECT_STREQ(message_text(c[0], c[1]), "unknown str") << c[0] << "," << c[1];
    Language_guard guard(0);
    // The fallback is the same in English.
    EXPECT_STREQ(message_text(12, 0), "unknown str");
}

// The first and last text of every group in both blocks, so that a missing
// or extra entry anywhere shifts a group and shows.
TEST(MessageTable, GroupBoundaries) {
    struct Edge {
        int group;
        int last;
        const char* en_first;
        const char* en_last;
        const char* ru_first;
        const char* ru_last;
    };
    const Edge edges[] = {
        {0, 4, "done", "Save to", "готово", "Сохранить в"},
        {1, 24, "Calculate statistics", "Grid -> Grid", "Вычислить статистику", "Грид -> Грид"},
        {2, 11, "Window mean", "Window quantil", "Среднее в окне", "Квантиль в окне"},
        {3, 13, "Logical NOT", "Convert RGB to B(HSB)", "Логическое НЕ",
         "Преобразовать RGB в B(HSB)"},
        {4, 3, "Vectoring", "Point in polygons", "Векторизация", "Точка в полигонах"},
        {5, 6, "Apply", "Load", "Применить", "Загрузить"},
        {6, 35, "Spheroid", "Projection parameters file *.pj4|*.pj4", "Сфероид",
         "Файл параметров проекции *.pj4|*.pj4"},
        {7, 5, "Reproject shapes", "Shape files *.shp|*.shp|", "Перепроецирование шейп-файлов",
         "Шейп-файлы *.shp|*.shp|"},
        {8, 5, "Reproject Tif", "Image files *.tif|*.tif;*.tiff|", "Перепроецирование Tif",
         "Файлы изображений *.tif|*.tif;*.tiff|"},
        {9, 10, "All in object", "Minority size in object", "Ячеек в объекте",
         "Размер редкого в объекте"},
        {10, 3, "Not enough memory. Size to alloc: %d", "Error writing file: \"%s\"",
         "Недостаточно свободной памяти. Размер выделяемой паяти: %d",
         "Ошибка записи в файл: \"%s\""},
        {11, 0, "K means", "K means", "K средних", "K средних"},
    };
    // Adds up the entries of each group; the total must equal message_block_size, so the groups
    // lie back to back in each block.
    int total = 0;
    for (const Edge& e : edges) {
        EXPECT_STREQ(message_text(e.group, 0), e.ru_first) << e.group;
        EXPECT_STREQ(message_text(e.group, e.last), e.ru_last) << e.group;
        // One past the last entry must already be out of range.
        EXPECT_STREQ(message_text(e.group, e.last + 1), "unknown str") << e.group;
        Language_guard guard(0);
        EXPECT_STREQ(message_text(e.group, 0), e.en_first) << e.group;
        EXPECT_STREQ(message_text(e.group, e.last), e.en_last) << e.group;
        total += e.last + 1;
    }
    EXPECT_EQ(total, message_block_size);
    // Indexing the table directly shows the English block ends where the Russian one begins.
    EXPECT_STREQ(message_table[message_block_size - 1], "K means");
    EXPECT_STREQ(message_table[2 * message_block_size - 1], "K средних");
}

// The Russian rows that are not plain translations of their English rows.
TEST(MessageTable, RussianRowsThatDiffer) {
    EXPECT_STREQ(message_text(msg_group_projection, 1), "Название");
    EXPECT_STREQ(message_text(msg_group_projection, 15), "Название");
    EXPECT_STREQ(message_text(msg_group_projection, 18), "Меридиан центра проекции");
    EXPECT_STREQ(message_text(msg_group_projection, 32), "Проекция");
    EXPECT_STREQ(message_text(msg_group_object_stats, 0), "Ячеек в объекте");
    EXPECT_STREQ(message_text(msg_group_cluster, 0), "K средних");
    Language_guard guard(0);
    EXPECT_STREQ(message_text(msg_group_projection, 1), "Spheroid");
    EXPECT_STREQ(message_text(msg_group_projection, 18), "Central Meridian");
    EXPECT_STREQ(message_text(msg_group_projection, 32), "Zonal type");
    EXPECT_STREQ(message_text(msg_group_cell_func, 5), "Linear \"a1*x1 + a2*x2 + a3*x3 + b\"");
}

TEST(MessageTable, LookupResultIsShared) {
    // message_text returns one shared buffer: the second lookup overwrites the first text, so
    // callers must copy it to keep it.
    const char* first = message_text(0, 0);
    std::string kept = first;
    const char* second = message_text(0, 2);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "ошибка");
    EXPECT_EQ(kept, "готово");
}

TEST(ReportMessage, DroppedWithoutSink) {
    ASSERT_EQ(ko_error_sink, nullptr);
    // Without a sink, reports are dropped and the sink stays unset.
    report_message("nobody listens");
    report_error_text(msg_cannot_open_file, "c:\\x.shp");
    EXPECT_EQ(ko_error_sink, nullptr);
}

TEST(ReportMessage, SinkReceivesFormattedText) {
    // While this sink is in scope, every report reaches its texts in order.
    Recording_sink sink;
    report_message("plain");
    report_error_text(msg_cannot_open_file, "c:\\data\\a.shp");
    // The size is formatted with %d into the Russian template.
    report_error_int(msg_no_memory, 1234);
    ASSERT_EQ(sink.texts.size(), 3u);
    EXPECT_EQ(sink.texts[0], "plain");
    EXPECT_EQ(sink.texts[1], "Не могу открыть файл: \"c:\\data\\a.shp\"");
    EXPECT_EQ(sink.texts[2], "Недостаточно свободной памяти. Размер выделяемой паяти: 1234");
}

// A report longer than the 1000-byte buffer is composed whole.
TEST(ReportMessage, LongPathReportedWhole) {
    Recording_sink sink;
    // The lengths 960, 1000 and 5000 fall just under, at and far over the buffer. The whole text,
    // quotes included, must still come out.
    for (size_t length : {960u, 1000u, 5000u}) {
        std::string path(length, 'p');
        report_error_text(msg_write_error, path.c_str());
        ASSERT_FALSE(sink.texts.empty());
        EXPECT_EQ(sink.texts.back(), "Ошибка записи в файл: \"" + path + "\"");
    }
}

// A format text is copied before formatting: a lookup in the sink does not
// disturb the report being composed.
TEST(ReportMessage, SinkMayLookUpTexts) {
    struct Looking_sink : Recording_sink {
        // This lookup overwrites the shared buffer in the middle of reporting, which must not
        // change the next report.
        void report(const char* text) override {
            Recording_sink::report(text);
            message_text(0, 0);
        }
    } sink;
    report_error_text(msg_read_error, "a");
    report_error_text(msg_read_error, "b");
    ASSERT_EQ(sink.texts.size(), 2u);
    // The second report is composed after the first one's lookup has run, so it shows the format
    // was copied first.
    EXPECT_EQ(sink.texts[1], "Ошибка чтения из файла: \"b\"");
}

} // namespace
