# Installation (GNU layout) and the Debian package.
#   cmake --install <build> --prefix <dir>
#   cpack -G DEB            (in the build directory; needs dpkg-dev)

include(GNUInstallDirs)

set(OMBREL_APP_ID "org.ombrel.Ombrel")
set(_packaging_dir ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS ombrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry and the metainfo as the build translated them (po/catalogs.cmake).
install(FILES ${OMBREL_TRANSLATED_DIR}/${OMBREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${OMBREL_TRANSLATED_DIR}/${OMBREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The application icon: the palette picture, scalable and at the usual sizes
# (the PNGs are rendered from the same SVG by packaging/render-icons.sh).
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/palette.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${OMBREL_APP_ID}.svg)
foreach(size 16 32 48 64 128 256)
  install(FILES ${_packaging_dir}/icons/ombrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${OMBREL_APP_ID}.png)
endforeach()

# What Debian's policy asks of every package: the changelog and the manual
# page compressed (gzip -9n: the smallest file, and no time stamp, so the
# same sources give the same package), and a machine-readable copyright file.
find_program(OMBREL_GZIP gzip REQUIRED)
set(_compressed ${PROJECT_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${_compressed}/changelog.gz ${_compressed}/ombrel.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_compressed}
  COMMAND ${OMBREL_GZIP} -9n -c ${_packaging_dir}/changelog > ${_compressed}/changelog.gz
  COMMAND ${OMBREL_GZIP} -9n -c ${_packaging_dir}/ombrel.1 > ${_compressed}/ombrel.1.gz
  DEPENDS ${_packaging_dir}/changelog ${_packaging_dir}/ombrel.1
  COMMENT "Compressing the changelog and the manual page")
add_custom_target(ombrel_docs ALL DEPENDS ${_compressed}/changelog.gz ${_compressed}/ombrel.1.gz)

# Debian's place for them is named after the package, not the project.
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/ombrel)
install(FILES ${_compressed}/changelog.gz ${_packaging_dir}/copyright DESTINATION ${_docdir})
install(FILES ${_compressed}/ombrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "ombrel")
set(CPACK_PACKAGE_VENDOR "The Ombrel developers")
set(CPACK_PACKAGE_CONTACT "The Ombrel developers <ombrel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small vector drawing program")
set(CPACK_PACKAGE_DESCRIPTION
    "Ombrel draws straight lines, rectangles, rounded rectangles, circles,
ellipses and freehand polylines with the mouse on a white canvas. Pen
colour, width and style, fill colour and fill style are set per shape; an
edit mode shows anchors that reshape or move each shape; the ten most
recent shapes can be stepped back and forward. The picture is saved as a
PNG, SVG, PDF or BMP file; PNG and SVG pictures also carry the drawing itself,
which Ombrel opens again (from its File menu, its command line or a file
dropped on its window) with every shape editable as before, and a PDF
document holds the drawing as vectors, sharp at any size, for reports,
papers and slides. Ombrel prints the drawing through the desktop's own print
dialog, to a printer or to a PDF, PostScript or SVG file, as sharp lines and
fills at any size.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The summary becomes the first line of the Description field.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends: derived from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own buttons and messages in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wx3.2-i18n")
include(CPack)
