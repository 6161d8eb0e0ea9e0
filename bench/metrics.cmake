# The metrics file for Prometheus after a run over 10,000 sites.
add_executable(bench-metrics-file ${CMAKE_CURRENT_LIST_DIR}/metrics-file.cpp)
target_link_libraries(bench-metrics-file PRIVATE tarvocore bench_support)
target_compile_definitions(bench-metrics-file PRIVATE TARVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench-metrics-file make-bench-db)
set_target_properties(bench-metrics-file PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME metrics-file)
