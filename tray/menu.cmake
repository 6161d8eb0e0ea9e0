target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cLogo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteListMenu.cpp)
