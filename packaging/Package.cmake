# The Debian package, made by scripts/package.sh as build/orvane_<version>_amd64.deb from the
# install rules beside this file. Its library dependencies are read from the programs
# (dpkg-shlibdeps); its scripts make the input service's user and enable its socket.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Plexwyn)
set(CPACK_PACKAGE_CONTACT "Orvane maintainers <maintainers@users.noreply.c-seed-e00fc41b.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard remapper around a dual-role Caps Lock")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/debian/description)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: systemd-sysusers and systemd-tmpfiles, which the scripts run, and
# the input group, which systemd's and udev's own data make; udev, which applies the device rule;
# Qt's SVG icon engine, a plugin, for the icon theme's symbolic icons. qt6-wayland runs the
# windows natively under Wayland, and the icon theme has the symbols. polkitd asks the user
# before the debug log may record typed keys; without it, it never may.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd, udev, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, adwaita-icon-theme, polkitd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
  ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
  ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
