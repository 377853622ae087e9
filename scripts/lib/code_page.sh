# shellcheck shell=bash
# Sourced by the scripts that run the host application from the checkout.
# The system's paths are texts of the ANSI code page 1251 (ASCII and the
# Cyrillic letters, no accented Latin ones): the host application refuses
# to register a library, or to write outputs, under a path with a letter
# that code page lacks ("Projets é", "Straße"), as the real platform's ANSI
# functions do.
#
#   ansi_code_page_holds <path>
#
# Succeeds when the code page holds every character of the path; fails for
# a character it lacks or bytes that are no UTF-8.
ansi_code_page_holds() {
  printf '%s' "$1" | iconv -f UTF-8 -t CP1251 > /dev/null 2>&1
}
