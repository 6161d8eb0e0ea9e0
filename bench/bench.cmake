# Benchmarks are programs, not tests: build them and run them by hand (see README.md).
add_library(bench_support STATIC ${CMAKE_CURRENT_LIST_DIR}/BenchSupport.cpp)
target_include_directories(bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_support PUBLIC tarvocore)

add_executable(make-bench-db ${CMAKE_CURRENT_LIST_DIR}/make-bench-db.cpp)
target_link_libraries(make-bench-db PRIVATE tarvocore)

add_executable(bench-compact ${CMAKE_CURRENT_LIST_DIR}/compact.cpp)
target_link_libraries(bench-compact PRIVATE tarvocore bench_support)
target_compile_definitions(bench-compact PRIVATE TARVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench-compact make-bench-db)

set_target_properties(make-bench-db bench-compact PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
set_target_properties(bench-compact PROPERTIES OUTPUT_NAME compact)
