# How a sort routine for kestrova-batch --routine is built, in one call:
#
#   find_package(Kestrova REQUIRED)            # or include() this file
#   kestrova_add_plugin(heap_sort heap_sort.c)  # makes libheap_sort.so
#
# Installed beside KestrovaConfig.cmake in <prefix>/share/cmake/Kestrova; kestrova's own build
# uses it from its source tree, for its timed routines and its example plug-ins alike.
include_guard(GLOBAL)

# Where a routine's code starts decides part of its speed. Without these flags GCC starts
# functions and loops at 16-byte boundaries, so a routine lands at one of four offsets in a 64-byte
# line depending on what the linker put before it; the same insertion sort ran 52 to 72 % slower
# at one of them than at the others (bench/layout_check.sh measures it). Functions and loops that
# start on a 64-byte boundary run at one speed wherever the code is placed (within 3.3 %), so two
# builds of the same routine, or a plug-in and a built-in routine, are compared on their steps
# alone. Loops are aligned as well as functions: with functions alone, a loop sits wherever the
# code before it in its function leaves it, and an insertion sort whose loop sat 32 bytes into a
# line instead was 39 to 52 % slower. A cache entry, so that a build can be made without them
# (-DKESTROVA_CODE_ALIGNMENT=) to compare.
set(KESTROVA_CODE_ALIGNMENT -falign-functions=64 -falign-loops=64 CACHE STRING
    "Code alignment flags of the timed routines and of plug-ins (GCC and Clang)")

# The folder that holds kestrova/routine.h: the header beside this file, in kestrova's source tree
# (cmake/ beside include/) or where the package put both (share/cmake/Kestrova and include/).
# -DKESTROVA_INCLUDE_DIR=... names another copy.
get_filename_component(_kestrova_source_include "${CMAKE_CURRENT_LIST_DIR}/../include" ABSOLUTE)
get_filename_component(_kestrova_installed_include "${CMAKE_CURRENT_LIST_DIR}/../../../include"
                       ABSOLUTE)
find_path(KESTROVA_INCLUDE_DIR kestrova/routine.h
  HINTS "${_kestrova_source_include}" "${_kestrova_installed_include}"
  NO_DEFAULT_PATH
  DOC "The folder that holds kestrova/routine.h")
unset(_kestrova_source_include)
unset(_kestrova_installed_include)

# kestrova_add_plugin(NAME SOURCE...): lib<NAME>.so, a library made to be loaded with dlopen (a
# MODULE, not linked against), from C or C++ sources that define kestrova_sort. It compiles with
# the header's folder on the include path and hidden visibility, so only the functions the header
# marks are exported and the routine's calls to the rest of its code stay direct; with the
# alignment flags above; and optimised: a build without a type, or a Debug build, gets -O2, since
# the library exists to be timed.
function(kestrova_add_plugin name)
  if(ARGC LESS 2)
    message(FATAL_ERROR "kestrova_add_plugin(${name}): name at least one source file")
  endif()
  if(NOT KESTROVA_INCLUDE_DIR)
    message(FATAL_ERROR "kestrova/routine.h not found: install the kestrova package, or set "
                        "KESTROVA_INCLUDE_DIR to the folder that holds kestrova/routine.h")
  endif()
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE "${KESTROVA_INCLUDE_DIR}")
  set_target_properties(${name} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE ${KESTROVA_CODE_ALIGNMENT}
      $<$<OR:$<CONFIG:Debug>,$<STREQUAL:$<CONFIG>,>>:-O2>)
  endif()
endfunction()
