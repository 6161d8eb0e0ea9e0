# The site list in bulk: CSV import and export, on the command line and in the window.
target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SiteCsv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteImport.cpp ${CMAKE_CURRENT_LIST_DIR}/SiteExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SitesCommand.cpp)
target_sources(tarvoui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/frmImportSites.h
    ${CMAKE_CURRENT_LIST_DIR}/frmImportSites.cpp ${CMAKE_CURRENT_LIST_DIR}/frmImportSites.ui)
