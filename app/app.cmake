target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/modTarvo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoredPreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TempFolder.cpp)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SiteListView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmPopulate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TarvoApplication.cpp)
