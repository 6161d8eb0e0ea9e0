tarvo_add_test(tst_MetricsFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_MetricsFile.cpp LABELS app
    TIMEOUT 180)
