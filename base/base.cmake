target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Failure.h
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h
    ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp)
