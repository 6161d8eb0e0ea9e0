tarvo_add_test(tst_SetBytes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SetBytes.cpp LABELS collect)
# The same cases where the decimal mark is a comma and grouping is a dot.
add_test(NAME tst_SetBytes_de COMMAND tst_SetBytes)
set_tests_properties(tst_SetBytes_de PROPERTIES ENVIRONMENT "LC_ALL=de_DE.UTF-8;QT_QPA_PLATFORM=offscreen"
    LABELS collect)
tarvo_add_test(tst_Totals SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Totals.cpp LABELS collect)
