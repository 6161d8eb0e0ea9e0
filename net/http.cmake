target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ickHTTP.h
    ${CMAKE_CURRENT_LIST_DIR}/ickHTTP.cpp)
