tarvo_add_test(tst_TransferExport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TransferExport.cpp LABELS history)
