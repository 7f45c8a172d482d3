# zorvik_include_root(TARGET FOLDER...): the target and those that link it include its
# headers as "FOLDER/file.h" from an include root that holds only the given folders (links
# to them in the build tree). A library sees its own folders and those of the libraries it
# links, nothing else: an include that runs the wrong way fails to compile.
function(zorvik_include_root target)
  set(root "${PROJECT_BINARY_DIR}/include-roots/${target}")
  foreach(folder ${ARGN})
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${root}/${folder}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "$<BUILD_INTERFACE:${root}>")
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE "${root}")
  else()
    target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${root}>")
  endif()
endfunction()
