tarvo_add_test(tst_TransferLimits SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TransferLimits.cpp
    LABELS history)
