# The check run over 200 sites served by nginx, against curl and the sqlcipher shell. It needs
# the private nginx of the test support library.
if(TARGET tarvo_testsupport)
    add_executable(bench-check-run ${CMAKE_CURRENT_LIST_DIR}/check-run.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CheckRunBench.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SlowLink.cpp)
    target_link_libraries(bench-check-run PRIVATE tarvoui tarvo_testsupport bench_support)
    add_dependencies(bench-check-run make-bench-db)
    set_target_properties(bench-check-run PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench OUTPUT_NAME check-run)
endif()
