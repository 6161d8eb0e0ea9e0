add_executable(tarvo-setup ${CMAKE_CURRENT_LIST_DIR}/tarvo-setup.cpp)
target_link_libraries(tarvo-setup PRIVATE tarvocore)
set_target_properties(tarvo-setup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
