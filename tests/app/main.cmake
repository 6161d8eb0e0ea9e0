tarvo_add_test(tst_frmMain SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmMain.cpp LABELS app)
