// Code-page conversions shared by the stand-in's sources.
#pragma once

#include <string>

#include "windows.h"

namespace ko_win {

// The code page a CP_ACP-style number stands for (CP_ACP, CP_THREAD_ACP:
// the ANSI code page; CP_OEMCP: 866).
UINT resolve_code_page(UINT code_page);

// Decodes bytes of a code page. strict: invalid input fails (false);
// otherwise it becomes U+FFFD. False also for an unknown code page.
bool decode(UINT code_page, const char* src, size_t len, bool strict, std::u16string& out);

// Encodes UTF-16. Characters the code page lacks become default_char (and
// used_default is set); strict UTF-8 fails on lone surrogates, others become
// U+FFFD (and used_default is set).
bool encode(UINT code_page, const char16_t* src, size_t len, bool strict, char default_char,
            bool& used_default, std::string& out);

// The length of the well-formed UTF-8 sequence at s (at most n bytes), its
// code point in c; 0 when the bytes there are no UTF-8 (a stray byte, an
// overlong form, a surrogate or a code past U+10FFFF).
size_t utf8_sequence(const unsigned char* s, size_t n, char32_t& c);

} // namespace ko_win
