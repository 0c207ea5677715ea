# Installation layout (Debian-style prefix /usr) and the .deb package (cpack -G DEB in the build folder).
# The program finds its shipped files in <prefix>/share/tavindo (see common/locations.cpp).
include(GNUInstallDirs)
set(TAVINDO_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/tavindo)

if(TAVINDO_GUI)
    install(TARGETS tavindo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS tavindo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TAVINDO_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
# The fonts are fetched by scripts/setup (never committed); the folder may be a link: install the files.
file(REAL_PATH ${TAVINDO_RESOURCES}/fonts TAVINDO_FONT_DIR)
file(GLOB TAVINDO_FONT_FILES ${TAVINDO_FONT_DIR}/*.ttf)
if(TAVINDO_FONT_FILES)
    install(FILES ${TAVINDO_FONT_FILES} DESTINATION ${TAVINDO_SHARE_DIR}/fonts)
endif()
install(FILES "${TAVINDO_RESOURCES}/آموزش استفاده از تاویندو.html" DESTINATION ${TAVINDO_SHARE_DIR})
install(FILES ${TAVINDO_RESOURCES}/tavindo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon icon.ico icon.svg)
    if(EXISTS ${TAVINDO_RESOURCES}/${icon})
        install(FILES ${TAVINDO_RESOURCES}/${icon} DESTINATION ${TAVINDO_SHARE_DIR})
    endif()
endforeach()
if(EXISTS ${TAVINDO_RESOURCES}/icon.svg)
    install(FILES ${TAVINDO_RESOURCES}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME tavindo.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavindo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tavindo team <support@tavindo.ir>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Persian office toolbox: text cleaning, letters, images, PDF, files, passwords")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_LICENSE "AGPL-3.0-or-later")
# The Debian 12 runtime packages of the libraries the program links; dpkg-shlibdeps adds exact versions
# when it is installed (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt5core5a, libqt5gui5, libqt5widgets5, libqt5printsupport5, libqt5svg5, libvips42, libqrencode4, libsodium23, libkf5archive5, libfribidi0, libpcre2-16-0, libfontconfig1, libheif1, libharfbuzz0b, libfreetype6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer-nogui, qt5-image-formats-plugins")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
