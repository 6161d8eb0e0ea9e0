# Debian's standard hardening for every program and library of the tree, the package's
# included: the flags dpkg-buildflags gives with all hardening features on (stack protector,
# _FORTIFY_SOURCE, format checks, read-only relocations bound at start, position-independent
# executables). The build type keeps choosing optimisation and debug information, and the
# file prefix map (which names the folder dpkg-buildflags ran in) is left out.
option(TARVO_HARDENING "Build with Debian's standard hardening flags" ON)
if(NOT TARVO_HARDENING)
    return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags (Debian package dpkg-dev) is missing: no hardening flags")
    return()
endif()

function(tarvo_buildflags variable out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS} --get ${variable}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

tarvo_buildflags(CPPFLAGS cppflags)
tarvo_buildflags(CXXFLAGS cxxflags)
tarvo_buildflags(LDFLAGS ldflags)
foreach(flag IN LISTS cppflags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        # The fortified calls go around AddressSanitizer's own checks of the same calls, and
        # without optimisation glibc ignores them with a warning.
        if(NOT TARVO_SANITIZE)
            add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
        endif()
    else()
        add_compile_options(${flag})
    endif()
endforeach()
add_compile_options(${cxxflags})
add_link_options(${ldflags})

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
