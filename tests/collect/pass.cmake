tarvo_add_test(tst_frmPass SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmPass.cpp LABELS collect)
