# The folders' include order, checked on the sources themselves, and on a small tree with one
# wrong-way include, which must be named.
add_test(NAME layers_includes
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
add_test(NAME layers_includes_fixture
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
set_tests_properties(layers_includes layers_includes_fixture PROPERTIES LABELS layers)
set_tests_properties(layers_includes_fixture PROPERTIES
    PASS_REGULAR_EXPRESSION "db/Wrong.h: #include \"collect/StatsPage.h\" goes up from db/ to collect/"
    FAIL_REGULAR_EXPRESSION "ui/Right.h|base/Failure.h")
