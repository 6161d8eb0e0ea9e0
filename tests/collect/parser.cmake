tarvo_add_test(tst_PageFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PageFile.cpp LABELS collect)
tarvo_add_test(tst_StatsPage SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StatsPage.cpp LABELS collect)
tarvo_add_test(tst_DayRecord SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DayRecord.cpp LABELS collect)
