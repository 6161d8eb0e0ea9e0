tarvo_add_test(tst_SiteImport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteImport.cpp LABELS app
    TIMEOUT 300)
add_dependencies(tst_SiteImport tarvo)
# "Import Sites…" as a user takes it: the site list's menu and the dialog's button clicked with
# the pointer of a real X server.
tarvo_add_test(tst_ImportSitesWindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ImportSitesWindow.cpp
    XVFB LABELS app)
