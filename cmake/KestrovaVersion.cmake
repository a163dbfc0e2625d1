# The program's version with the commit it was built from, written to kestrova_version.h at every
# build (run with cmake -P; rewritten only when the text changes, so a build at the same commit
# recompiles nothing). A run's files name the exact source, and a tree without .git (a source
# tarball) says so instead of naming a commit it does not have.
# Inputs: SOURCE_DIR, OUTPUT, PROJECT_VERSION.
set(kestrova_describe "")
# .git is a folder in a clone and a file in a worktree; either way the tree is git's.
if(EXISTS "${SOURCE_DIR}/.git")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --tags
      OUTPUT_VARIABLE kestrova_describe OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET RESULT_VARIABLE kestrova_git_status)
    if(NOT kestrova_git_status EQUAL 0)
      set(kestrova_describe "")
    endif()
  endif()
endif()
if(kestrova_describe STREQUAL "" AND EXISTS "${SOURCE_DIR}/.git")
  # A git tree that git could not read (git missing, a damaged repository): say so, not "tarball".
  set(KESTROVA_FULL_VERSION "${PROJECT_VERSION} (commit unknown: git could not describe the tree)")
  set(KESTROVA_COMMIT "")
elseif(kestrova_describe STREQUAL "")
  set(KESTROVA_FULL_VERSION "${PROJECT_VERSION} (built from a source tarball)")
  set(KESTROVA_COMMIT "")
else()
  set(KESTROVA_FULL_VERSION "${PROJECT_VERSION} (commit ${kestrova_describe})")
  set(KESTROVA_COMMIT "${kestrova_describe}")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/kestrova_version.h.in" "${OUTPUT}" @ONLY)
