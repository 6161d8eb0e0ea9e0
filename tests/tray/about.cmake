tarvo_add_test(tst_frmAbout SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmAbout.cpp LABELS tray)
