target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ExportCommand.cpp ${CMAKE_CURRENT_LIST_DIR}/ExportTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CheckCommand.cpp)
