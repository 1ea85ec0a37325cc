# rally_include_root(target FOLDER...): gives `target` an include root of its own that holds only
# the listed source folders (paths from the project root, e.g. game/driving), so a library sees the
# headers of exactly the libraries it links and no others. Each root is a folder of symbolic links
# in the build tree; includes keep their full spelling ("game/driving/waypointPath.h").
function(rally_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "rally_include_root(${target}): no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
