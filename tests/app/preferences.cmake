tarvo_add_test(tst_StoredPreferences SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StoredPreferences.cpp LABELS app)
