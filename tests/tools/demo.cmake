tarvo_add_test(tst_DemoAppliance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DemoAppliance.cpp
    LABELS tools)
add_dependencies(tst_DemoAppliance tarvo-demo-appliance)
