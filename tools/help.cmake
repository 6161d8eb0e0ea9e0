# The user guide, compiled into tvdq.chm in the build root beside the program, which opens it
# from its own folder. Without chmcmd (Debian package fp-utils) the build goes on without it.
set(help_source_dir ${CMAKE_SOURCE_DIR}/docs/help)
file(GLOB help_sources CONFIGURE_DEPENDS ${help_source_dir}/*)
find_program(CHMCMD_EXECUTABLE chmcmd)
if(CHMCMD_EXECUTABLE)
    # chmcmd writes the compiled file into its working folder.
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tvdq.chm
        COMMAND ${CHMCMD_EXECUTABLE} --verbosity 1 ${help_source_dir}/tvdq.hhp
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DEPENDS ${help_sources}
        COMMENT "Compiling the help file tvdq.chm"
        VERBATIM)
    add_custom_target(tvdq_chm ALL DEPENDS ${CMAKE_BINARY_DIR}/tvdq.chm)
else()
    message(STATUS "chmcmd not found (package fp-utils): the help file tvdq.chm is not built")
endif()

# The same pages as HTML in build/html, beside the compiled file, for desktops without a viewer
# for compiled help.
file(GLOB help_pages CONFIGURE_DEPENDS ${help_source_dir}/*.html ${help_source_dir}/*.css)
set(help_html_copies)
foreach(page IN LISTS help_pages)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/html/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/html/${name}
        DEPENDS ${page}
        VERBATIM)
    list(APPEND help_html_copies ${CMAKE_BINARY_DIR}/html/${name})
endforeach()
add_custom_target(help_html ALL DEPENDS ${help_html_copies})
