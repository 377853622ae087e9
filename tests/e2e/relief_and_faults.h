// One build that both roads run alike, for the end-to-end tests of what a
// run leaves: the relief (with its axis and label files) and the faults
// crossed, into out/ of a copy of the sample; the click plays the same
// choices in the dialog, the graphs left out.
#pragma once

namespace e2e {

inline const char* const relief_and_faults_build =
    "build --document document.json --section-layer sectl --relief-layer physl"
    " --relief-file out/ramrl.shp --line-cross TECT_faults=out/faults.shp";

inline const char* const relief_and_faults_script = u8R"([
  {"tab": "Рельеф"}, {"file": "out/ramrl.shp", "in": "Файл с линией рельефа"},
  {"tab": "Гравика"}, {"pick": "Не выбран", "in": "Слой изолиний"},
  {"tab": "Магнитка"}, {"pick": "Не выбран", "in": "Слой изолиний"},
  {"tab": "Засечки линий"}, {"check": "Разломы", "in": "Список слоёв"},
  {"select": "Разломы", "in": "Список слоёв"},
  {"file": "out/faults.shp", "in": "Выходной файл"},
  {"click": "Применить"}
])";

} // namespace e2e
