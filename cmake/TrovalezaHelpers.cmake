# Warnings for our own code only (Qt and other imported targets are system includes). They are
# errors in the developers' and the tests' builds (scripts/build.sh and scripts/test.sh turn the
# option on), never in a user's build: a newer or optimising compiler may add a warning.
option(TROVALEZA_WARNINGS_AS_ERRORS "Treat compiler warnings in Trovaleza's own code as errors" OFF)
add_library(trovaleza_warnings INTERFACE)
target_compile_options(trovaleza_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TROVALEZA_WARNINGS_AS_ERRORS)
    target_compile_options(trovaleza_warnings INTERFACE -Werror)
endif()

# trovaleza_add_library(<name> [EXCLUDE <subfolders...>] DEPS <targets...>)
# A static library of every .cpp/.h below the calling folder, except the subfolders named in
# EXCLUDE (libraries of their own); new files need no CMake change.
function(trovaleza_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(folder IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
        list(FILTER headers EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src/app)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE trovaleza_warnings)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src/app)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
