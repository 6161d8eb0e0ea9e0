tarvo_add_test(tst_frmDate SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmDate.cpp LABELS history)
