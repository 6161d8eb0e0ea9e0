# The programs themselves on a private session bus, where the test starts a keyring daemon.
tarvo_add_test(tst_KeyCommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_KeyCommands.cpp
    LIBS tarvoui DBUS TIMEOUT 240 LABELS app)
add_dependencies(tst_KeyCommands tarvo tarvo-setup)
tarvo_add_test(tst_ChangeKeyMenu SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ChangeKeyMenu.cpp XVFB
    LABELS app)
