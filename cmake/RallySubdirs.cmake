# rally_add_subdirs(dir...): adds each listed folder that has a CMakeLists.txt yet.
macro(rally_add_subdirs)
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endmacro()
