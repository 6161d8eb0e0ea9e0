target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SetBytes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Totals.cpp)
