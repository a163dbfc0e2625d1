# What `cmake --install` puts on a system, and the Debian package CPack makes of the same set.
# Only what a user runs or reads is installed: no tests, no benchmarks, no libraries of ours
# (they are static and live inside the two programs); and the header a plug-in routine for
# kestrova-batch --routine is written against, with the CMake package that builds one.
include(GNUInstallDirs)

if(NOT TARGET kestrova OR NOT TARGET kestrova-batch)
  message(FATAL_ERROR "cmake/Install.cmake must be included after both programs are defined")
endif()

install(TARGETS kestrova kestrova-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestrova.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestrova.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures the README shows, where its links (docs/NAME.png) lead from beside it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.png")

# What a plug-in routine is built with (component "plugin", which tests install on their own): the
# header, and the CMake package whose kestrova_add_plugin builds a routine as kestrova builds its
# own. KestrovaPlugin.cmake finds the header at ../../../include from its folder, as GNUInstallDirs
# places them unless told otherwise.
file(RELATIVE_PATH kestrova_header_path "/${CMAKE_INSTALL_DATADIR}/cmake/Kestrova"
     "/${CMAKE_INSTALL_INCLUDEDIR}")
if(NOT kestrova_header_path STREQUAL "../../../include")
  message(WARNING "the installed KestrovaPlugin.cmake looks for kestrova/routine.h at "
                  "../../../include from its folder, not at ${kestrova_header_path}: plug-in "
                  "builds will need -DKESTROVA_INCLUDE_DIR")
endif()
include(CMakePackageConfigHelpers)
install(FILES ${PROJECT_SOURCE_DIR}/include/kestrova/routine.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrova COMPONENT plugin)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/KestrovaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/KestrovaConfig.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KestrovaPlugin.cmake
              ${PROJECT_BINARY_DIR}/cmake/KestrovaConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cmake/Kestrova COMPONENT plugin)

# The manual page is the program's own --help, so it cannot drift from the options. help2man
# runs the freshly built program; under the sanitizers the leak checker would report the
# libraries' start-up allocations as the program exits, and is not what this step is for.
# help2man makes the help's "Exit status:" a subsection of OPTIONS; manual pages have a section
# of that name, where readers look for it.
find_program(HELP2MAN help2man REQUIRED)
set(kestrova_batch_man ${PROJECT_BINARY_DIR}/packaging/kestrova-batch.1)
add_custom_command(
  OUTPUT ${kestrova_batch_man}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${HELP2MAN} --no-info --include=${PROJECT_SOURCE_DIR}/packaging/kestrova-batch.h2m
          --output=${kestrova_batch_man}.tmp $<TARGET_FILE:kestrova-batch>
  COMMAND sed -i -e "s/^\\.SS \"Exit status:\"$/.SH \"EXIT STATUS\"/" ${kestrova_batch_man}.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${kestrova_batch_man}.tmp ${kestrova_batch_man}
  DEPENDS kestrova-batch ${PROJECT_SOURCE_DIR}/packaging/kestrova-batch.h2m
  COMMENT "Generating the kestrova-batch manual page from its --help"
  VERBATIM)
add_custom_target(kestrova-batch-man ALL DEPENDS ${kestrova_batch_man})
install(FILES ${kestrova_batch_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: kestrova_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrova developers <dev@kestrova>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The first line is the synopsis; CPack indents the rest as Debian's long description, whose
# lines must stay under 80 columns with that indent.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "times five sort routines and plots time against file size
Kestrova shows how insertion sort, binary insertion sort, Shell sort, merge
sort and quick sort scale on this machine. It times every routine over a range
of file sizes (arrays of double keys), prints its progress on the console and
plots time against size in an OpenGL window. kestrova-batch makes the same run
without a display and writes what it measured as CSV, JSON and PNG files.")
# The libraries the programs link are found by dpkg-shlibdeps. What they load at run time is
# not: the graph's text asks fontconfig for Arial, which Liberation Sans stands in for, and
# libGL/libEGL dispatch to Mesa's GLX and EGL vendors, which draw with Mesa's DRI drivers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libglx-mesa0, libegl-mesa0, libgl1-mesa-dri")
include(CPack)
