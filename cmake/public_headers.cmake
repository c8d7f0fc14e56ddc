# Each library offers its headers through an include root of its own. The
# root holds links to the library's files or folders under the repository
# paths the code includes them by ("services/render/render_md.h"), and a
# target sees only the roots of what it links. So a lower layer that includes
# a higher one (the order is app -> placement -> host -> services) fails to
# compile instead of quietly growing a dependency.
#
#   tl_public_headers(<target> <path relative to the repository root>...)
function(tl_public_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "${target}: public header path ${path} does not exist")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
