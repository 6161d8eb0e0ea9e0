add_executable(tarvo-demo-appliance
    ${CMAKE_CURRENT_LIST_DIR}/demo/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo/DemoAppliance.h
    ${CMAKE_CURRENT_LIST_DIR}/demo/DemoAppliance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo/DemoSites.cpp)
target_link_libraries(tarvo-demo-appliance PRIVATE tarvocore)
set_target_properties(tarvo-demo-appliance PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
