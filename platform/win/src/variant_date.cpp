// Dates: days since 1899-12-30 with the time of day as the fraction; before
// that day the fraction still counts forward from midnight (-1.25 is
// 1899-12-29 06:00).
#include <cmath>
#include <cstdio>

#include "variant_internal.h"

namespace {

// Bounds in days from the zero day, matching the range store_number checks for VT_DATE.
const double min_date = -657434.0; // 0100-01-01
const double max_date = 2958466.0; // 10000-01-01, exclusive
// A DATE day count is the value from days_from_civil minus epoch.
const long epoch = -25569;         // 1899-12-30 counted from 1970-01-01

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
long days_from_civil(long y, unsigned m, unsigned d) {
    // Counts years from March so that the leap day falls at the end of a year. An era is 400
    // years, or 146097 days. 719468 shifts the count so that it starts at 1970 instead of year 0.
    // For the zero day of DATE, the function gives -25569, which is why epoch has that value.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Inverse of days_from_civil, using the same March-based years and 400-year eras.
void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Applies the Gregorian leap rule. m must be 1 to 12, which make_date checks before calling this.
unsigned days_in_month(long y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Splits a date into whole days and seconds of the day, rounded to the second.
bool split(DATE date, long& day, long& seconds) {
    // Written as a negation so that NaN fails as well.
    if (!(date >= min_date && date < max_date))
        return false;
    // whole is truncated toward zero and the fraction is taken as positive. So -1.25 gives day -1
    // and 0.25 of 86400, which is 21600 seconds, i.e. 06:00.
    double whole = std::trunc(date);
    double frac = std::fabs(date - whole);
    day = static_cast<long>(whole);
    seconds = std::lround(frac * 86400.0);
    // Seconds that round up to a whole day wrap to 0 and move the day one step away from zero.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += date < 0 ? -1 : 1;
    }
    return true;
}

// Inverse of split: join(-1, 21600) is -1.25 and join(2, 43200) is 2.5.
DATE join(long day, long seconds) {
    double frac = seconds / 86400.0;
    return day < 0 ? day - frac : day + frac;
}

// Years are limited to 100 through 9999 and the day to the month's length. A 31st of a 30-day
// month, or a 29th of February outside a leap year, is refused.
bool make_date(long y, unsigned m, unsigned d, long seconds, DATE& date) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m))
        return false;
    date = join(days_from_civil(y, m, d) - epoch, seconds);
    return true;
}

// Reads what follows the date. Nothing means midnight. Otherwise it takes hh:mm:ss or hh:mm,
// leading blanks allowed and nothing after. "7:05" gives 25500 seconds.
bool read_time(const char* p, long& seconds) {
    int h = 0, mi = 0, s = 0, n = 0;
    if (*p == 0)
        return seconds = 0, true;
    // %n records how much was read, so the check below can reject trailing text such as "07:05pm".
    if (std::sscanf(p, " %2d:%2d:%2d%n", &h, &mi, &s, &n) != 3) {
        s = 0;
        if (std::sscanf(p, " %2d:%2d%n", &h, &mi, &n) != 2)
            return false;
    }
    if (p[n] != 0 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return false;
    seconds = h * 3600L + mi * 60L + s;
    return true;
}

} // namespace

namespace ko_win {

bool date_to_text(DATE date, std::string& text) {
    long day, seconds;
    if (!split(date, day, seconds))
        return false;
    long y;
    unsigned m, d;
    civil_from_days(day + epoch, y, m, d);
    char buf[40];
    if (seconds == 0)
        std::snprintf(buf, sizeof buf, "%04ld-%02u-%02u", y, m, d);
    else
        std::snprintf(buf, sizeof buf, "%04ld-%02u-%02u %02ld:%02ld:%02ld", y, m, d, seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    text = buf;
    return true;
}

bool text_to_date(const std::string& text, DATE& date) {
    int y = 0, m = 0, d = 0, n = 0;
    const char* p = text.c_str();
    // Tries yyyy-mm-dd and then dd.mm.yyyy, and n marks where the time begins. Two-digit years
    // pass the scan, but make_date rejects them.
    if (std::sscanf(p, "%4d-%2d-%2d%n", &y, &m, &d, &n) != 3 &&
        std::sscanf(p, "%2d.%2d.%4d%n", &d, &m, &y, &n) != 3)
        return false;
    long seconds;
    if (m < 1 || d < 1 || !read_time(p + n, seconds))
        return false;
    return make_date(y, static_cast<unsigned>(m), static_cast<unsigned>(d), seconds, date);
}

} // namespace ko_win

extern "C" {

// Milliseconds and the day of week are ignored. Year, month and day go through make_date's checks.
INT WINAPI SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
    if (!time || !date || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59)
        return FALSE;
    long seconds = time->wHour * 3600L + time->wMinute * 60L + time->wSecond;
    return make_date(time->wYear, time->wMonth, time->wDay, seconds, *date) ? TRUE : FALSE;
}

INT WINAPI VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    long day, seconds;
    if (!time || !split(date, day, seconds))
        return FALSE;
    long y;
    unsigned m, d;
    civil_from_days(day + epoch, y, m, d);
    time->wYear = static_cast<WORD>(y);
    time->wMonth = static_cast<WORD>(m);
    time->wDay = static_cast<WORD>(d);
    // 1970-01-01 was a Thursday.
    long dow = ((day + epoch) % 7 + 11) % 7;
    time->wDayOfWeek = static_cast<WORD>(dow);
    time->wHour = static_cast<WORD>(seconds / 3600);
    time->wMinute = static_cast<WORD>(seconds / 60 % 60);
    time->wSecond = static_cast<WORD>(seconds % 60);
    // split rounds to whole seconds, so milliseconds are always 0.
    time->wMilliseconds = 0;
    return TRUE;
}

} // extern "C"
