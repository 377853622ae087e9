// The code page of a shapefile's table as its code page file (.cpg) names
// it, under the names GIS tools write there, and the text written into the
// .cpg of a new table.
#pragma once

#include <string>

#include "windows.h"

namespace ko_host {

// The code page a .cpg's text names, its letter case and the blanks around
// it ignored: UTF-8, the Windows pages 1250 to 1257 but 1255 (in 1255 and
// 1258 a letter and the marks after it combine), the DOS pages (437,
// 737, 775, 850, 852, 855, 857, 858, 860 to 866, 869), KOI8-R and KOI8-U,
// and ISO 8859 parts 1 to 9, 13 and 15, each under the names GDAL, QGIS
// and the other GIS tools write:
//
//   UTF-8         UTF-8, UTF8, 65001, CP65001
//   Windows n     n, CPn, WINDOWS-n, WINDOWSn, WINn, ANSI n   (1251, CP1251)
//   DOS n         n, CPn, IBMn                                (866, IBM866)
//   KOI8-R        KOI8-R, KOI8R, KOI8_R, 20866, CP20866 (KOI8-U: 21866)
//   ISO 8859-n    ISO-8859-n, ISO8859-n, ISO_8859-n, ISO8859_n, ISO8859n,
//                 8859-n, 8859_n, 8859n (88595), its Windows number
//                 28590 + n (28595, CP28595), and for the Latin parts
//                 LATIN1 to LATIN5, LATIN7 and LATIN9 (parts 1 to 4, 9, 13
//                 and 15)
//
// False for any other text: a page the host cannot read (a multibyte page
// of East Asia, a name it does not know) is never taken for another.
bool code_page_named(const std::string& text, UINT& code_page);

// The text of the .cpg of a table in a code page, which the host, GDAL and
// the other GIS tools read as that page: UTF-8, KOI8-R, KOI8-U, 8859n for
// ISO 8859-n, the number for the Windows and DOS pages.
std::string code_page_file_text(UINT code_page);

// A .cpg's text as a message quotes it: bytes other than printable ASCII as
// \xNN, at most 64 bytes of it.
std::string quoted_code_page_text(const std::string& text);

} // namespace ko_host
