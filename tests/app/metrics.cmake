tarvo_add_test(tst_MetricsFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_MetricsFile.cpp LABELS app
    TIMEOUT 180)
# Debian's node_exporter, Prometheus and promtool, started by the test on ports of its own.
tarvo_add_test(tst_Prometheus SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Prometheus.cpp LABELS app
    TIMEOUT 300)
add_dependencies(tst_Prometheus tarvo)
# Without the packages the test skips, unless CI is set: then it fails.
add_test(NAME tst_Prometheus_missing_ci COMMAND $<TARGET_FILE:tst_Prometheus> alertRules)
set_tests_properties(tst_Prometheus_missing_ci PROPERTIES LABELS app
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CI=1;TARVO_PROMETHEUS_BIN=/nonexistent"
    PASS_REGULAR_EXPRESSION "FAIL! +: tst_Prometheus::alertRules\\(\\) prometheus, promtool or prometheus-node-exporter is not installed, and CI is set")
