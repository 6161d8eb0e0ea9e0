tarvo_add_test(tst_UserPaths SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_UserPaths.cpp LABELS app)
