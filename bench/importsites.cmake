# "tarvo --import-sites" of 10,000 sites against the sqlcipher shell making the same tables.
add_executable(bench-import-sites ${CMAKE_CURRENT_LIST_DIR}/import-sites.cpp)
target_link_libraries(bench-import-sites PRIVATE tarvocore bench_support)
target_compile_definitions(bench-import-sites PRIVATE TARVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench-import-sites tarvo)
set_target_properties(bench-import-sites PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME import-sites)
