tarvo_add_test(tst_HostilePages SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_HostilePages.cpp
    LABELS app TIMEOUT 180)
# The same pages on a German desktop, whose decimal mark is a comma and grouping a dot.
add_test(NAME tst_HostilePages_de COMMAND tst_HostilePages)
set_tests_properties(tst_HostilePages_de PROPERTIES TIMEOUT 180 LABELS app
    ENVIRONMENT "LC_ALL=de_DE.UTF-8;QT_QPA_PLATFORM=offscreen;TARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};TARVO_BUILD_DIR=${CMAKE_BINARY_DIR}")
