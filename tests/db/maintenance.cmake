tarvo_add_test(tst_Maintenance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Maintenance.cpp
    TIMEOUT 360 LABELS db)
# The crash test kills this helper while it compacts or gives the file a new key; the bench
# database maker makes its files.
add_executable(tarvo-crash-helper ${CMAKE_CURRENT_LIST_DIR}/crash-helper.cpp)
target_link_libraries(tarvo-crash-helper PRIVATE tarvocore)
add_dependencies(tst_Maintenance tarvo-crash-helper make-bench-db)
target_compile_definitions(tst_Maintenance PRIVATE
    TARVO_CRASH_HELPER="$<TARGET_FILE:tarvo-crash-helper>"
    TARVO_MAKE_BENCH_DB="$<TARGET_FILE:make-bench-db>")
