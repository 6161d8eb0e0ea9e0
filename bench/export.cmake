# "tarvo --export" of three years of 1000 sites against the sqlcipher shell's CSV output.
add_executable(bench-export ${CMAKE_CURRENT_LIST_DIR}/export.cpp)
target_link_libraries(bench-export PRIVATE tarvocore bench_support)
target_compile_definitions(bench-export PRIVATE TARVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench-export make-bench-db tarvo)
set_target_properties(bench-export PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME export)
