# Shared compile settings and the helpers every folder uses.

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The type-identity macros cannot know whether a root class overrides an
  # inherited GetType, so they never write override.
  add_compile_options(-Wno-inconsistent-missing-override)
endif()

if(OSTRAVEL_SANITIZE OR OSTRAVEL_FUZZ)
  # Stop at the first report, so a test run is also a memory check. A fuzz
  # build always has them: a read past a buffer that does not crash would
  # otherwise go unseen.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Every program of the checked build reads the one leak suppression file.
if(OSTRAVEL_SANITIZE)
  add_library(ostravel_leak_checks OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer/LeakSuppressions.cpp)
  target_compile_definitions(ostravel_leak_checks PRIVATE
    OSTRAVEL_LEAK_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/cmake/sanitizer/leaks.supp")
endif()
# ostravel_executable_checks(TARGET): what every program links in the checked build.
function(ostravel_executable_checks target)
  if(TARGET ostravel_leak_checks)
    target_link_libraries(${target} PRIVATE ostravel_leak_checks)
  endif()
endfunction()

option(OSTRAVEL_FUZZ_COMPILE_CHECK "A fuzz build that only proves the targets compile and link" OFF)
if(OSTRAVEL_FUZZ)
  # Coverage inside the libraries too, or the fuzzers only see their own
  # entry points; the sanitizer runtimes satisfy the hooks in other programs.
  # -O1 whatever the build type: fast enough to run many inputs a second,
  # plain enough for the sanitizers' reports to point at the line. A build
  # that runs no input (CI's) needs neither speed nor line tables.
  if(OSTRAVEL_FUZZ_COMPILE_CHECK)
    add_compile_options(-fsanitize=fuzzer-no-link -O0 -g0)
  else()
    add_compile_options(-fsanitize=fuzzer-no-link -O1 -g)
  endif()
endif()

# The crash reporter prints symbol names from backtrace().
add_link_options(-rdynamic)

# LLVM's linker joins the sanitized, debug-heavy test and fuzz programs
# several times faster than the default one; the output is the same.
option(OSTRAVEL_LLD "Link with lld when the compiler accepts it" ON)
if(OSTRAVEL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld OSTRAVEL_HAVE_LLD)
  if(OSTRAVEL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ostravel_library(NAME DIRS dir... [DEPS lib...]): one static library from every
# source below the given folders. New files are picked up at the next build.
function(ostravel_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  # A folder that has no code yet builds nothing.
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ostravel_compile_listed_sources_alone(LIST): every source named in LIST (one
# path from the project's root a line, # for comments) leaves its batch, in
# every folder that builds targets.
function(ostravel_compile_listed_sources_alone list)
  file(STRINGS ${list} listed REGEX "^[^#]")
  set(pending ${PROJECT_SOURCE_DIR})
  set(folders)
  while(pending)
    list(POP_FRONT pending folder)
    list(APPEND folders ${folder})
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
  endwhile()
  foreach(relative IN LISTS listed)
    set(source ${PROJECT_SOURCE_DIR}/${relative})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${list} names ${relative}, which does not exist")
    endif()
    set_source_files_properties(${source} DIRECTORY ${folders}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
