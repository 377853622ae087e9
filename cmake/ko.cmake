# Helpers shared by every area of the build.

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(ko_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# The system's own sources keep their 8-bit literals in Windows-1251; the files
# themselves stay UTF-8. Tests that compare system texts use the same setting.
# The fuzz build (clang, which has no such setting) leaves it out: it compiles
# copies of the system's sources recoded to 1251 instead (tests/fuzz).
# Every literal is converted, the file names of __FILE__ (in the tests'
# assertions) among them: those are taken relative to the source and build
# folders, whose names may hold letters that code page 1251 lacks ("é"). A
# path given to a test as a literal is a UTF-8 one (u8"..."), not converted.
function(ko_cp1251 target)
  if(NOT KO_FUZZ)
    target_compile_options(${target} PRIVATE -fexec-charset=CP1251
                           "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/="
                           "-fmacro-prefix-map=${CMAKE_BINARY_DIR}/=")
  endif()
endfunction()

# A GoogleTest executable registered with CTest, one CTest entry per test case.
#   ko_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [CP1251])
function(ko_add_gtest)
  cmake_parse_arguments(T "CP1251" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_CP1251)
    ko_cp1251(${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# A Google Benchmark executable; run by scripts/bench from a Release build.
function(ko_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
