# Start-up of the main window on a long-used installation's database, against the sqlcipher shell.
add_executable(bench-startup ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
target_link_libraries(bench-startup PRIVATE tarvoui bench_support)
target_compile_definitions(bench-startup PRIVATE TARVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench-startup make-bench-db)
set_target_properties(bench-startup PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME startup)
