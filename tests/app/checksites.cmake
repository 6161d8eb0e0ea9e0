tarvo_add_test(tst_CheckSites SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_CheckSites.cpp LABELS app TIMEOUT 180)
