tarvo_add_test(tst_MaintenanceCommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_MaintenanceCommands.cpp
    LABELS app)
