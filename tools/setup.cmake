add_executable(tarvo-setup ${CMAKE_CURRENT_LIST_DIR}/tarvo-setup.cpp)
target_link_libraries(tarvo-setup PRIVATE tarvocore)
set_target_properties(tarvo-setup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Makes the manual pages at build time from the same texts as "--help"; not installed.
add_executable(tarvo-manpage ${CMAKE_CURRENT_LIST_DIR}/tarvo-manpage.cpp)
target_link_libraries(tarvo-manpage PRIVATE tarvocore)
