# The day report, the month graph and a site's history on a long-used installation's database, against the
# sqlcipher shell.
add_executable(bench-history ${CMAKE_CURRENT_LIST_DIR}/history.cpp)
target_link_libraries(bench-history PRIVATE tarvoui bench_support)
target_compile_definitions(bench-history PRIVATE TARVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench-history make-bench-db)
set_target_properties(bench-history PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME history)
