# What `cmake --install` lays out, and the Debian package `cpack -G DEB` makes of it:
# the program and the runner, the data a new home is filled from (share/vcsplay), the
# man page, the desktop entry with its icons, the AppStream metainfo and the libretro
# core with its info file where Debian's RetroArch looks for them.
include(GNUInstallDirs)
set(vcs_install_src ${CMAKE_SOURCE_DIR}/assets/install)
set(vcs_data_dir ${CMAKE_INSTALL_DATADIR}/vcsplay)
# The font a home gets as font.ttf (fonts-dejavu-core); the package links to it.
set(VCS_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf CACHE FILEPATH
    "The font a new home directory gets as font.ttf")

if(VCS_FRONTEND)
  install(TARGETS vcsplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/background.png ${CMAKE_SOURCE_DIR}/assets/help.png
                ${CMAKE_SOURCE_DIR}/assets/splash.png ${CMAKE_SOURCE_DIR}/assets/thumb.png
                ${CMAKE_SOURCE_DIR}/assets/help.txt ${VCS_ROM_DIR}/default.bin
          DESTINATION ${vcs_data_dir})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/graphics DESTINATION ${vcs_data_dir})
  # A link relative to the data directory when the font lies under the same prefix
  # (Debian's policy for links within /usr).
  install(CODE "file(RELATIVE_PATH vcs_font_link \"\${CMAKE_INSTALL_PREFIX}/${vcs_data_dir}\" \"${VCS_FONT_FILE}\")
                if(vcs_font_link MATCHES \"^\\\\.\\\\./\\\\.\\\\./\\\\.\\\\./\")
                  set(vcs_font_link \"${VCS_FONT_FILE}\")
                endif()
                file(CREATE_LINK \"\${vcs_font_link}\"
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${vcs_data_dir}/font.ttf\" SYMBOLIC)")

  configure_file(${vcs_install_src}/vcsplay.6 ${CMAKE_BINARY_DIR}/install/vcsplay.6 @ONLY)
  configure_file(${vcs_install_src}/org.vcsplay.vcsplay.metainfo.xml
                 ${CMAKE_BINARY_DIR}/install/org.vcsplay.vcsplay.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/vcsplay.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${vcs_install_src}/org.vcsplay.vcsplay.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/install/org.vcsplay.vcsplay.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${vcs_install_src}/vcsplay-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vcsplay.png)
  endforeach()
endif()
install(TARGETS vcsplay-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian's policy: the copyright file and the changelog in the package's doc directory,
# man pages and the changelog compressed (gzip -n: no name or time stamp, so the package
# is the same on every build). The changelog's date follows SOURCE_DATE_EPOCH when set.
string(TIMESTAMP VCS_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${vcs_install_src}/copyright ${CMAKE_BINARY_DIR}/install/copyright @ONLY)
configure_file(${vcs_install_src}/changelog ${CMAKE_BINARY_DIR}/install/changelog @ONLY)
configure_file(${vcs_install_src}/vcsplay-run.6 ${CMAKE_BINARY_DIR}/install/vcsplay-run.6 @ONLY)
set(vcs_pages vcsplay-run.6 changelog)
if(VCS_FRONTEND)
  list(APPEND vcs_pages vcsplay.6)
endif()
set(vcs_gzipped "")
foreach(page ${vcs_pages})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/install/${page}.gz
                     COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/install/${page}
                     DEPENDS ${CMAKE_BINARY_DIR}/install/${page} VERBATIM)
  list(APPEND vcs_gzipped ${CMAKE_BINARY_DIR}/install/${page}.gz)
endforeach()
add_custom_target(vcsinstallpages ALL DEPENDS ${vcs_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/install/vcsplay-run.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/install/copyright ${CMAKE_BINARY_DIR}/install/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(VCS_LIBRETRO)
  # Where Debian's RetroArch looks for cores (libretro_directory), whatever the prefix.
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(VCS_LIBRETRO_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro CACHE STRING "Where the libretro core is installed")
  else()
    set(VCS_LIBRETRO_DIR ${CMAKE_INSTALL_LIBDIR}/libretro CACHE STRING "Where the libretro core is installed")
  endif()
  install(TARGETS vcsplay_libretro LIBRARY DESTINATION ${VCS_LIBRETRO_DIR})
  install(FILES ${CMAKE_BINARY_DIR}/libretro/vcsplay_libretro.info
          DESTINATION ${CMAKE_INSTALL_DATADIR}/libretro/info)
endif()

set(CPACK_PACKAGE_NAME vcsplay)
set(CPACK_PACKAGE_VERSION ${VCSPLAY_VERSION})
set(CPACK_PACKAGE_VENDOR "vcsplay developers")
set(CPACK_PACKAGE_CONTACT "vcsplay developers <vcsplay@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Atari 2600 (VCS) emulator with a pad-driven menu")
set(CPACK_PACKAGE_DESCRIPTION "An emulator of the Atari 2600 video-game console with a menu driven by
a game pad or the keyboard: save slots with pictures, screenshots, per-game
settings and key maps, cheats with a RAM search, a file browser. Includes the
headless runner vcsplay-run and the libretro core vcsplay_libretro.so for
RetroArch.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian files emulators under otherosfs ("games" wants the programs in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages from dpkg-shlibdeps; the font is read as a file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "retroarch")
set(CPACK_STRIP_FILES ON)
include(CPack)
