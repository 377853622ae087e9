/*
 * Keeps the program's texts in one table of two language blocks and looks a text up by group and
 * index. Each block is split into twelve groups laid out in the order and sizes of group_sizes.
 * message_text copies the chosen text into one shared string and returns its C string, so each
 * lookup overwrites the previous result. Formatted error reports take a format from the error
 * group and fill it with vsnprintf. The result goes to report_message, which hands it to
 * ko_error_sink when one is set.
 */
#include "core/message_table.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// clang-format off
const char* const message_table[2 * message_block_size] = {
    // English block
    // msg_group_general
    "done", "user stop", "error", "Load from", "Save to",
    // msg_group_grid
    "Calculate statistics", "Load mask", "Save mask", "Find groups", "Fill groups",
    "Fill small groups", "Thinning", "Filtration", "Expand", "Calculate distances",
    "Convert to bit", "Convert to byte", "Convert to int", "Convert to float",
    "Convert to bit level", "Convert to range", "Rerange", "Exist in cell", "Number in cell",
    "Count in cell", "Field in cell", "Length in cell", "Statistics in object", "Interpolate",
    "Grid -> Grid",
    // msg_group_window
    "Window mean", "Window variation", "Window majority", "Window sum", "Window minority",
    "Window deviation", "Window median", "Window function", "Window minimum", "Window maximum",
    "Window stat moment", "Window quantil",
    // msg_group_cell_func
    "Logical NOT", "Logical AND", "Logical OR", "Linear \"a1*x1 + b\"",
    "Linear \"a1*x1 + a2*x2 + b\"", "Linear \"a1*x1 + a2*x2 + a3*x3 + b\"", "Absolute value",
    "Divide", "Condition", "Linear sum", "Multiply", "Convert RGB to H(HSB)",
    "Convert RGB to S(HSB)", "Convert RGB to B(HSB)",
    // msg_group_vector
    "Vectoring", "Simplify", "Polygon intersection", "Point in polygons",
    // msg_group_dialog
    "Apply", "Cancel", "Help", "Successfully executed", "Error: execution terminated", "Save",
    "Load",
    // msg_group_projection
    "Spheroid", "Spheroid", "Semimajor axis", "Semiminor axis", "Inverse flattering",
    "Geographic coordinate system", "Datum", "Datum parameters", "Axis X", "Axis Y", "Axis Z",
    "Shift", "Rotate", "Scale factor", "Projection", "Projection", "Projection parameters",
    "Central Meridian", "Central Meridian", "Latitude of Origin", "False Easting",
    "False Northing", "1st Standart Parallel", "1st Standart Parallel", "2nd Standart Parallel",
    "Scale Factor", "Scale Factor", "Alpha", "Type", "Unknown", "Usual projections",
    "Zonal projections", "Zonal type", "Zone", "Projection",
    "Projection parameters file *.pj4|*.pj4",
    // msg_group_reproject_shp
    "Reproject shapes", "Source", "Destination", "File", "Projection", "Shape files *.shp|*.shp|",
    // msg_group_reproject_tif
    "Reproject Tif", "Source", "Destination", "File", "Projection",
    "Image files *.tif|*.tif;*.tiff|",
    // msg_group_object_stats
    "All in object", "Defined in object", "Undefined in object", "Min in object",
    "Max in object", "Mean in object", "Standard deviation in object", "Majority in object",
    "Majority size in object", "Minority in object", "Minority size in object",
    // msg_group_errors
    "Not enough memory. Size to alloc: %d", "Can't open file: \"%s\"",
    "Error reading file: \"%s\"", "Error writing file: \"%s\"",
    // msg_group_cluster
    "K means",

    // Russian block
    // msg_group_general
    "готово", "остановлено пользователем", "ошибка", "Загрузить из", "Сохранить в",
    // msg_group_grid
    "Вычислить статистику", "Загрузить маску", "Сохранить маску", "Найти группы",
    "Заполнить группы", "Заполнить малые группы", "Утончение", "Фильтрация", "Расширение",
    "Вычислить расстояния", "Преобразовать в бит", "Преобразовать в байт",
    "Преобразовать в целое", "Преобразовать в вещественное", "Преобразовать в уровень бит",
    "Преобразовать в диапазон", "Изменить диапазон", "Наличие в ячейке", "Номер в ячейке",
    "Количество в ячейке", "Поле в ячейке", "Длина в ячейке", "Статистика в объекте",
    "Интерполяция", "Грид -> Грид",
    // msg_group_window
    "Среднее в окне", "Вариация в окне", "Преобладающее в окне", "Сумма в окне",
    "Редкое в окне", "Отклонение в окне", "Медиана в окне", "Функция в окне",
    "Минимум в окне", "Максимум в окне", "Статистический момент в окне", "Квантиль в окне",
    // msg_group_cell_func
    "Логическое НЕ", "Логическое И", "Логическое ИЛИ", "Линейная \"a1*x1 + b\"",
    "Линейная \"a1*x1 + a2*x2 + b\"", "Линейная \"a1*x1 + a2*x2 + a3*x3 + b\"",
    "Абсолютное значение", "Деление", "Условие", "Линейная сумма", "Умножение",
    "Преобразовать RGB в H(HSB)", "Преобразовать RGB в S(HSB)", "Преобразовать RGB в B(HSB)",
    // msg_group_vector
    "Векторизация", "Упрощение", "Пересечение полигонов", "Точка в полигонах",
    // msg_group_dialog
    "Применить", "Отмена", "Справка", "Успешно выполнено", "Ошибка: выполнение прервано",
    "Сохранить", "Загрузить",
    // msg_group_projection
    "Сфероид", "Название", "Большая полуось", "Малая полуось", "Обратное сжатие",
    "Географическая система координат", "Датум", "Параметры датума", "Ось X", "Ось Y",
    "Ось Z", "Сдвиг", "Поворот", "Масштабный коэффициент", "Проекция", "Название",
    "Параметры проекции", "Центральный меридиан", "Меридиан центра проекции",
    "Широта начала координат", "Смещение на восток", "Смещение на север",
    "1-я стандартная параллель", "1-я стандартная параллель", "2-я стандартная параллель",
    "Масштабный коэффициент", "Масштабный коэффициент", "Альфа", "Тип", "Неизвестно",
    "Обычные проекции", "Зональные проекции", "Проекция", "Зона", "Проекция",
    "Файл параметров проекции *.pj4|*.pj4",
    // msg_group_reproject_shp
    "Перепроецирование шейп-файлов", "Источник", "Назначение", "Файл", "Проекция",
    "Шейп-файлы *.shp|*.shp|",
    // msg_group_reproject_tif
    "Перепроецирование Tif", "Источник", "Назначение", "Файл", "Проекция",
    "Файлы изображений *.tif|*.tif;*.tiff|",
    // msg_group_object_stats
    "Ячеек в объекте", "Определенных в объекте", "Неопределенных в объекте",
    "Минимум в объекте", "Максимум в объекте", "Среднее в объекте",
    "Стандартное отклонение в объекте", "Преобладающее в объекте",
    "Размер преобладающего в объекте", "Редкое в объекте", "Размер редкого в объекте",
    // msg_group_errors
    "Недостаточно свободной памяти. Размер выделяемой паяти: %d",
    "Не могу открыть файл: \"%s\"", "Ошибка чтения из файла: \"%s\"",
    "Ошибка записи в файл: \"%s\"",
    // msg_group_cluster
    "K средних",
};
// clang-format on

int message_language = 1;
// Null until a caller sets it; report_message drops every text while it stays null.
Tko_error_sink* ko_error_sink = nullptr;

namespace {

// Sizes of the twelve groups, in group order.
const int group_sizes[12] = {5, 25, 12, 14, 4, 7, 36, 6, 6, 11, 4, 1};

// The result of the last lookup.
std::string& lookup_result() {
    // A function-local static is constructed on first use; every lookup writes to this one string.
    static std::string result;
    return result;
}

// Index of the first text of `group` within a block.
int group_start(int group) {
    // Example: group 3 starts at 5 + 25 + 12 = 42, which in the first block is "Logical NOT".
    int start = 0;
    for (int g = 0; g < group; ++g)
        start += group_sizes[g];
    return start;
}

// Formats `format` with the arguments, first into the usual 1000-byte
// buffer and, when the text does not fit there, into one large enough, then
// hands it to report_message.
void report_formatted(const char* format, ...) {
    // The stack buffer takes texts of up to 999 characters plus the terminator.
    char buffer[1000];
    va_list args;
    va_start(args, format);
    va_list again;
    // The copy is needed because the first vsnprintf consumes args, so a second pass needs its own
    // list.
    va_copy(again, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the full length it wanted: a 1500-character text gives needed 1500, so a
    // 1501-byte vector is filled by a second pass.
    if (needed >= static_cast<int>(sizeof buffer)) {
        std::vector<char> large(static_cast<size_t>(needed) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        report_message(large.data());
    } else if (needed >= 0) {
        // Reached only with a non-negative length; a negative result is a formatting failure and
        // reports nothing.
        report_message(buffer);
    }
    va_end(again);
}

} // namespace

const char* message_text(int group, int index) {
    std::string& result = lookup_result();
    // An out-of-range group or index leaves the result as "unknown str" rather than reading past
    // the table.
    result = "unknown str";
    if (group >= 0 && group < 12 && index >= 0 && index < group_sizes[group]) {
        // message_language 1 picks the second block, at offset message_block_size; any other value
        // picks the first.
        int block = message_language == 1 ? message_block_size : 0;
        // Example: with message_language 1, group 3 index 0 reads entry message_block_size + 42.
        result = message_table[block + group_start(group) + index];
    }
    return result.c_str();
}

void report_message(const char* text) {
    // With no sink set, the text is dropped.
    if (ko_error_sink != nullptr)
        ko_error_sink->report(text);
}

// The format text is copied before formatting: a later lookup would
// overwrite the shared result.
void report_error_int(int index, int value) {
    std::string format = message_text(msg_group_errors, index);
    // The chosen message must take exactly one %d, since only the int is passed.
    report_formatted(format.c_str(), value);
}

void report_error_text(int index, const char* text) {
    std::string format = message_text(msg_group_errors, index);
    // A null text becomes an empty string, because passing null for %s to vsnprintf is undefined;
    // the message must take one %s.
    report_formatted(format.c_str(), text != nullptr ? text : "");
}
