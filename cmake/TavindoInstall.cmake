# Installation layout (Debian-style prefix /usr) and the .deb package (cpack -G DEB in the build folder).
# The program finds its shipped files in <prefix>/share/tavindo (see common/locations.cpp):
#   /usr/bin/tavindo, /usr/bin/tavindo-cli
#   /usr/share/tavindo/fonts/Vazirmatn-{Regular,Bold}.ttf and OFL.txt (the font's licence)
#   /usr/share/tavindo/آموزش استفاده از تاویندو.html, icon.ico, icons/tavindo-<size>.png
#   /usr/share/applications/tavindo.desktop, /usr/share/icons/hicolor/<size>/apps/tavindo.{png,svg}
# scripts/check-deb installs the package on a fresh Debian 12 root and starts it there.
include(GNUInstallDirs)
set(TAVINDO_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/tavindo)

if(TAVINDO_GUI)
    install(TARGETS tavindo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS tavindo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TAVINDO_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
# Vazirmatn is fetched by scripts/setup (never committed; Debian 12 has no package of it) and shipped in the
# package: the window, the letters and the pictures are laid out with exactly this version. The folder may be
# a link: install the files.
set(TAVINDO_FONT_FILES)
if(EXISTS ${TAVINDO_RESOURCES}/fonts)
    file(REAL_PATH ${TAVINDO_RESOURCES}/fonts TAVINDO_FONT_DIR)
    foreach(font Vazirmatn-Regular.ttf Vazirmatn-Bold.ttf OFL.txt)
        if(EXISTS ${TAVINDO_FONT_DIR}/${font})
            list(APPEND TAVINDO_FONT_FILES ${TAVINDO_FONT_DIR}/${font})
        endif()
    endforeach()
endif()
list(LENGTH TAVINDO_FONT_FILES TAVINDO_FONT_COUNT)
if(TAVINDO_FONT_COUNT LESS 3)
    message(WARNING "resources/fonts lacks Vazirmatn or its licence: run scripts/setup before making a package")
endif()
install(FILES ${TAVINDO_FONT_FILES} DESTINATION ${TAVINDO_SHARE_DIR}/fonts)
install(FILES "${TAVINDO_RESOURCES}/آموزش استفاده از تاویندو.html" DESTINATION ${TAVINDO_SHARE_DIR})
install(FILES ${TAVINDO_RESOURCES}/tavindo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVINDO_RESOURCES}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME tavindo.svg)
# The PNG sizes and icon.ico are made from icon.svg at build time (app/CMakeLists.txt).
if(TARGET tavindo_icons)
    set(TAVINDO_ICON_BUILD_DIR ${PROJECT_BINARY_DIR}/generated/icons)
    install(FILES ${TAVINDO_ICON_BUILD_DIR}/icon.ico DESTINATION ${TAVINDO_SHARE_DIR})
    foreach(size 16 24 32 48 64 128 256)
        install(FILES ${TAVINDO_ICON_BUILD_DIR}/tavindo-${size}.png DESTINATION ${TAVINDO_SHARE_DIR}/icons)
        install(FILES ${TAVINDO_ICON_BUILD_DIR}/tavindo-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tavindo.png)
    endforeach()
elseif(TAVINDO_GUI)
    message(WARNING "rsvg-convert or ImageMagick missing: the package will carry only the SVG icon")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavindo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tavindo team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Persian office toolbox: text cleaning, letters, images, PDF, files, passwords")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_LICENSE "AGPL-3.0-or-later")
# The shared libraries the programs link are found by dpkg-shlibdeps (dpkg-dev is part of build-essential):
# the package is only made with it. Named here: what is used at run time without being linked.
#   fonts-noto-color-emoji  the symbols of every title, button and banner
#   qttranslations5-l10n    Persian texts of Qt's own dialogs and context menus
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
    message(WARNING "dpkg-shlibdeps (dpkg-dev) missing: cpack -G DEB would make a package without dependencies")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, qttranslations5-l10n")
# Word to PDF (an optional component) and the Qt image plugins (icons of other formats in file dialogs).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer-nogui")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt5-image-formats-plugins")
include(CPack)
