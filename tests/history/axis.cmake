tarvo_add_test(tst_ByteAxis SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ByteAxis.cpp LABELS history)
