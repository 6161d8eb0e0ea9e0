# The peak memory of a check run over large pages, one download at a time and many at once.
# It needs the private nginx of the test support library.
if(TARGET tarvo_testsupport)
    add_executable(bench-page-memory ${CMAKE_CURRENT_LIST_DIR}/page-memory.cpp)
    target_link_libraries(bench-page-memory PRIVATE tarvocore tarvo_testsupport bench_support)
    set_target_properties(bench-page-memory PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME page-memory)
endif()
