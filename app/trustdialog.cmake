set_target_properties(tarvoui PROPERTIES AUTOUIC ON)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/frmTrustCertificate.h
    ${CMAKE_CURRENT_LIST_DIR}/frmTrustCertificate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmTrustCertificate.ui)
