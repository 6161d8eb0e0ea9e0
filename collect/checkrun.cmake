target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CheckRun.h
    ${CMAKE_CURRENT_LIST_DIR}/CheckRun.cpp)
