# What `cmake --install` puts on a system.
# Only what a user runs or reads is installed: no tests, no benchmarks, no libraries of ours
# (they are static and live inside the two programs).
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

# The manual page is the program's own --help, so it cannot drift from the options. help2man
# runs the freshly built program; under the sanitizers the leak checker would report the
# libraries' start-up allocations as the program exits, and is not what this step is for.
find_program(HELP2MAN help2man REQUIRED)
set(kestrova_batch_man ${PROJECT_BINARY_DIR}/packaging/kestrova-batch.1)
add_custom_command(
  OUTPUT ${kestrova_batch_man}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${HELP2MAN} --no-info --include=${PROJECT_SOURCE_DIR}/packaging/kestrova-batch.h2m
          --output=${kestrova_batch_man} $<TARGET_FILE:kestrova-batch>
  DEPENDS kestrova-batch ${PROJECT_SOURCE_DIR}/packaging/kestrova-batch.h2m
  COMMENT "Generating the kestrova-batch manual page from its --help"
  VERBATIM)
add_custom_target(kestrova-batch-man ALL DEPENDS ${kestrova_batch_man})
install(FILES ${kestrova_batch_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
