# find_package(Kestrova) for a plug-in routine's build: kestrova_add_plugin and the header's folder
# (KESTROVA_INCLUDE_DIR), from KestrovaPlugin.cmake beside this file.
include("${CMAKE_CURRENT_LIST_DIR}/KestrovaPlugin.cmake")
if(NOT KESTROVA_INCLUDE_DIR)
  set(Kestrova_FOUND FALSE)
  set(Kestrova_NOT_FOUND_MESSAGE "kestrova/routine.h is not beside ${CMAKE_CURRENT_LIST_FILE}")
endif()
