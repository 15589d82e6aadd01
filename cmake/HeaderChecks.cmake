# A header with a source of its own is proven self-contained there: the source
# includes it first (not when sources compile in batches, OSTRAVEL_UNITY: then
# every header is checked here, the game's too). Headers without one
# (interfaces, templates, small value types) get a source of their own here that includes them alone, twice (the
# second include proves the guard). Only the front end's verdict matters, so
# these compile without sanitizers, optimisation or debug information, and
# nothing links them.
if(NOT TARGET scripting OR NOT TARGET game)
  return()
endif()
set(checks)
set(checked_folders base platform engine gui scripting game)
set(checked_libraries scripting game)
if(OSTRAVEL_UNITY AND TARGET td)
  list(APPEND checked_folders td)
  list(APPEND checked_libraries td)
endif()
foreach(dir IN LISTS checked_folders)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
    if(EXISTS ${source} AND NOT OSTRAVEL_UNITY)
      continue()
    endif()
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER ${name} id)
    set(check ${PROJECT_BINARY_DIR}/header_checks/${id}.cpp)
    # Written only when the text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${name}\"\n#include \"${name}\"\n")
    list(APPEND checks ${check})
  endforeach()
endforeach()
add_library(header_checks OBJECT ${checks})
# Each check stands alone, or the headers before it would hide what it lacks.
set_property(TARGET header_checks PROPERTY UNITY_BUILD OFF)
target_link_libraries(header_checks PRIVATE ${checked_libraries} SDL2::SDL2)
get_target_property(options header_checks COMPILE_OPTIONS)
list(FILTER options EXCLUDE REGEX "sanitize|frame-pointer")
set_property(TARGET header_checks PROPERTY COMPILE_OPTIONS ${options} -O0 -g0)
