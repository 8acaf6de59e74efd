# What a Debian system expects of an installed program besides the programs themselves: manual
# pages, Tab completion, the icon at fixed sizes, the AppStream entry, the copyright and the
# changelog; and the .deb that holds it all (`cpack -G DEB`, see scripts/make-package.sh).

include(GNUInstallDirs)

set(CORVANE_MAINTAINER "The Corvane developers <support@corvane.example.org>" CACHE STRING
    "Maintainer of the Debian package")
set(CORVANE_APPSTREAM_ID "org.example.corvane" CACHE STRING
    "AppStream identifier: the website's domain, reversed")

# The release day as the changelog writes it, and as the manual pages' date.
execute_process(COMMAND date -u -R -d "${CORVANE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE CORVANE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u +%s -d "${CORVANE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE CORVANE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(CORVANE_SHARE ${CMAKE_BINARY_DIR}/share)
set(CORVANE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/corvane)
set(CORVANE_DEBIAN_FILES ${CMAKE_SOURCE_DIR}/resources/debian)

# Debian keeps manual pages and changelogs compressed, without a time stamp in the gzip header.
function(corvane_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

configure_file(${CMAKE_SOURCE_DIR}/resources/man/corvane.1.in ${CORVANE_SHARE}/corvane.1 @ONLY)
configure_file(${CORVANE_DEBIAN_FILES}/changelog.in ${CORVANE_SHARE}/changelog @ONLY)
corvane_gzip(${CORVANE_SHARE}/changelog ${CORVANE_SHARE}/changelog.gz)
set(corvane_share_outputs ${CORVANE_SHARE}/changelog.gz)

if(CORVANE_BUILD_UI)
  corvane_gzip(${CORVANE_SHARE}/corvane.1 ${CORVANE_SHARE}/corvane.1.gz)
  list(APPEND corvane_share_outputs ${CORVANE_SHARE}/corvane.1.gz)
  install(FILES ${CORVANE_SHARE}/corvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  configure_file(${CMAKE_SOURCE_DIR}/resources/corvane.metainfo.xml.in
                 ${CORVANE_SHARE}/${CORVANE_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${CORVANE_SHARE}/${CORVANE_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon at the fixed sizes, rendered from the one SVG.
  find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
  add_executable(render_icon resources/render_icon.cpp)
  target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg corvane_warnings)
  target_compile_definitions(render_icon PRIVATE QT_NO_CAST_FROM_ASCII)
  set(icon_svg ${CMAKE_SOURCE_DIR}/resources/pictures/corvane.svg)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${CORVANE_SHARE}/icons/${size}x${size}/corvane.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_SHARE}/icons/${size}x${size}
      COMMAND render_icon ${icon_svg} ${size} ${png}
      DEPENDS render_icon ${icon_svg} VERBATIM)
    list(APPEND corvane_share_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# corvane-scan's page is made from its own --help, so it always lists the options it has.
find_program(CORVANE_HELP2MAN help2man)
if(CORVANE_HELP2MAN)
  set(scan_page ${CORVANE_SHARE}/corvane-scan.1)
  add_custom_command(OUTPUT ${scan_page}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CORVANE_RELEASE_EPOCH} LC_ALL=C.UTF-8
            ${CORVANE_HELP2MAN} --no-info --section=1
            --name=find\ duplicate\ files\ without\ a\ window
            --include=${CMAKE_SOURCE_DIR}/resources/man/corvane-scan.h2m
            --output=${scan_page} $<TARGET_FILE:corvane-scan>
    DEPENDS corvane-scan ${CMAKE_SOURCE_DIR}/resources/man/corvane-scan.h2m VERBATIM)
  corvane_gzip(${scan_page} ${scan_page}.gz)
  list(APPEND corvane_share_outputs ${scan_page}.gz)
  install(FILES ${scan_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man not found: corvane-scan's manual page is not made")
endif()

add_custom_target(corvane_share ALL DEPENDS ${corvane_share_outputs})

install(FILES ${CMAKE_SOURCE_DIR}/resources/corvane-scan.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME corvane-scan)
install(FILES ${CORVANE_DEBIAN_FILES}/copyright ${CORVANE_SHARE}/changelog.gz
        DESTINATION ${CORVANE_DOCDIR})

# The package: its name and version as Debian writes them, its dependencies from the programs'
# own libraries.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CORVANE_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "duplicate file finder with a window and a command-line tool")
file(READ ${CORVANE_DEBIAN_FILES}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
