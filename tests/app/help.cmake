tarvo_add_test(tst_frmHelp SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmHelp.cpp LABELS app)
