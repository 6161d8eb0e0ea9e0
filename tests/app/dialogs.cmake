tarvo_add_test(tst_frmAddSite SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmAddSite.cpp LABELS app)
