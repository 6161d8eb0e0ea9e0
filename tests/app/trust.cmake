tarvo_add_test(tst_TrustCommand SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TrustCommand.cpp
    LABELS app TIMEOUT 300)
tarvo_add_test(tst_TrustCertificateWindow
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TrustCertificateWindow.cpp XVFB
    LABELS app TIMEOUT 180)
