target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CheckRun.h
    ${CMAKE_CURRENT_LIST_DIR}/CheckRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageFetchPool.h
    ${CMAKE_CURRENT_LIST_DIR}/PageFetchPool.cpp)
