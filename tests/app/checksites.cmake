tarvo_add_test(tst_CheckSites SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_CheckSites.cpp LABELS app TIMEOUT 180)
# Without nginx the window tests skip, unless CI is set: then they fail.
add_test(NAME tst_CheckSites_nginx_missing_ci COMMAND $<TARGET_FILE:tst_CheckSites> adminInstallation)
add_test(NAME tst_CheckSites_nginx_missing COMMAND $<TARGET_FILE:tst_CheckSites> adminInstallation)
set_tests_properties(tst_CheckSites_nginx_missing_ci PROPERTIES LABELS app
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CI=1;TARVO_NGINX=/nonexistent/nginx"
    PASS_REGULAR_EXPRESSION "FAIL! +: tst_CheckSites::adminInstallation\\(\\) nginx is not installed, and CI is set")
set_tests_properties(tst_CheckSites_nginx_missing PROPERTIES LABELS app
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVO_NGINX=/nonexistent/nginx"
    ENVIRONMENT_MODIFICATION "CI=unset:"
    PASS_REGULAR_EXPRESSION "SKIP +: tst_CheckSites::adminInstallation\\(\\) nginx is not installed")
