tarvo_add_test(tst_SingleInstance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SingleInstance.cpp
    LABELS app)
