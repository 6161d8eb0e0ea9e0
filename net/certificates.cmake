target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CertificatePins.h
    ${CMAKE_CURRENT_LIST_DIR}/CertificatePins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CertificateProbe.h
    ${CMAKE_CURRENT_LIST_DIR}/CertificateProbe.cpp)
