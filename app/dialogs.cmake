target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/NewSite.cpp)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/frmAddSite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmAddSite2.cpp)
