target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NmBus.h
    ${CMAKE_CURRENT_LIST_DIR}/NmBus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modDUN.h
    ${CMAKE_CURRENT_LIST_DIR}/modDUN.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ickNetDial.h
    ${CMAKE_CURRENT_LIST_DIR}/ickNetDial.cpp)
