# CMake helpers of the Windows stand-in. Included by platform/win's own build;
# a folder configured before it (platform/host, for one) includes this file
# itself: include(${PROJECT_SOURCE_DIR}/platform/win/cmake/ko_win.cmake).
include_guard(GLOBAL)
get_filename_component(KO_WIN_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(KO_WIN_DIR "${KO_WIN_DIR}" CACHE INTERNAL "The Windows stand-in's folder")

# ko_win_crt(target)
# The target's calls of fopen, freopen, remove and rename (its own and those
# of the static libraries it links) take 8-bit paths of the ANSI code page
# with '\' or '/' as separators, as the platform's run-time library does.
function(ko_win_crt target)
  target_link_options(${target} PRIVATE
    -Wl,--wrap=fopen -Wl,--wrap=fopen64 -Wl,--wrap=freopen
    -Wl,--wrap=remove -Wl,--wrap=rename)
  target_link_libraries(${target} PRIVATE win_standin)
endfunction()

# ko_win_module(target [RESOURCES list-file])
# Makes a shared library a module of the stand-in's loader: LoadLibraryA runs
# its start-up and then DllEntryPoint (when it defines one) with
# DLL_PROCESS_ATTACH, and FreeLibrary or the unload DLL_PROCESS_DETACH before
# its static objects go; GetModuleFileNameA(instance) gives its own path; its
# resources are compiled in; ko_win_crt applies. A module that a program
# links directly (not through LoadLibraryA) is attached from its start-up
# object, which runs after the module's own objects but not necessarily after
# those of the static libraries it links.
# The resource list has one resource a line, "#" starts a comment:
#   <type> <name> <file>
# type: BITMAP, ICON, RCDATA, a number, or a name of its own such as TYPELIB;
# name: a number or a name; file: relative to the list's folder.
function(ko_win_module target)
  cmake_parse_arguments(M "" "RESOURCES" "" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  _ko_win_resource_table("${M_RESOURCES}" ${generated} depends)
  set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${depends}")
  # The start-up object comes last, after the module's own objects.
  target_sources(${target} PRIVATE ${generated} ${KO_WIN_DIR}/module/module_start.cpp)
  target_include_directories(${target} PRIVATE ${KO_WIN_DIR}/include)
  # Lets dlclose really unload the module's own code. Only GCC makes unique
  # symbols, which would keep it loaded; clang has no such option.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  ko_win_crt(${target})
endfunction()

function(_ko_win_type_id type out_id out_name)
  string(TOUPPER "${type}" type)
  set(known_CURSOR 1)
  set(known_BITMAP 2)
  set(known_ICON 3)
  set(known_STRING 6)
  set(known_RCDATA 10)
  if(DEFINED known_${type})
    set(${out_id} ${known_${type}} PARENT_SCOPE)
    set(${out_name} "" PARENT_SCOPE)
  elseif(type MATCHES "^[0-9]+$")
    set(${out_id} ${type} PARENT_SCOPE)
    set(${out_name} "" PARENT_SCOPE)
  else()
    set(${out_id} 0 PARENT_SCOPE)
    set(${out_name} "${type}" PARENT_SCOPE)
  endif()
endfunction()

# Writes the resource table as assembly in a C++ file: the directory with
# offsets the assembler computes, the names, and the files by .incbin.
function(_ko_win_resource_table list generated out_depends)
  set(lines "")
  set(depends "")
  if(list)
    get_filename_component(list ${list} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(list_dir ${list} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    file(STRINGS ${list} lines)
  endif()
  set(directory "")
  set(strings "")
  set(data "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    separate_arguments(parts UNIX_COMMAND "${line}")
    list(LENGTH parts n)
    if(NOT n EQUAL 3)
      message(FATAL_ERROR "${list}: expected <type> <name> <file>: ${line}")
    endif()
    list(GET parts 0 type)
    list(GET parts 1 name)
    list(GET parts 2 file)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${list_dir})
    list(APPEND depends ${file})
    _ko_win_type_id(${type} type_id type_name)
    set(type_ref 0)
    if(type_name)
      string(APPEND strings ".Lkot${count}: .asciz \"${type_name}\"\n")
      set(type_ref ".Lkot${count} - ko_win_resources")
    endif()
    set(name_id 0)
    set(name_ref 0)
    if(name MATCHES "^[0-9]+$")
      set(name_id ${name})
    else()
      string(TOUPPER "${name}" name)
      string(APPEND strings ".Lkon${count}: .asciz \"${name}\"\n")
      set(name_ref ".Lkon${count} - ko_win_resources")
    endif()
    string(APPEND directory
      ".long ${type_id}, ${type_ref}, ${name_id}, ${name_ref}, "
      ".Lkod${count} - ko_win_resources, .Lkoe${count} - .Lkod${count}\n")
    string(REPLACE "\\" "\\\\" quoted "${file}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(APPEND data ".balign 8\n.Lkod${count}: .incbin \"${quoted}\"\n.Lkoe${count}:\n")
    math(EXPR count "${count} + 1")
  endforeach()
  file(GENERATE OUTPUT ${generated} CONTENT
"// Generated by ko_win_module: the module's resource table.
asm(R\"ko_rsrc(
.section .ko_rsrc,\"a\",@progbits
.balign 16
.globl ko_win_resources
.hidden ko_win_resources
ko_win_resources:
.ascii \"KORSRC1\"
.byte 0
.long ${count}, 0
${directory}${strings}${data}.previous
)ko_rsrc\");
")
  set(${out_depends} "${depends}" PARENT_SCOPE)
endfunction()
