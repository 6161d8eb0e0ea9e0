tarvo_add_test(tst_CertificatePins
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_CertificatePins.cpp
    TIMEOUT 180
    LABELS net)
