# The translations: every catalog listed in po/LINGUAS is checked and compiled
# with msgfmt into <build>/locale/<language>/LC_MESSAGES/<OMBREL_TEXT_DOMAIN>.mo
# (ombrel.mo), laid out as
# an installed share/locale, where the program run from the build finds them.
# The desktop entry and the AppStream metadata get their translations from the
# same catalogs. po/update-pot.sh refreshes the template and the catalogs.
find_program(OMBREL_MSGFMT msgfmt REQUIRED)

set(_po_dir ${CMAKE_CURRENT_LIST_DIR})
set(OMBREL_CATALOG_DIR ${PROJECT_BINARY_DIR}/locale)
file(STRINGS ${_po_dir}/LINGUAS OMBREL_LANGUAGES REGEX "^[A-Za-z_@]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_po_dir}/LINGUAS)

set(_catalogs "")
set(_po_files "")
foreach(language ${OMBREL_LANGUAGES})
  set(_po ${_po_dir}/${language}.po)
  set(_mo ${OMBREL_CATALOG_DIR}/${language}/LC_MESSAGES/${OMBREL_TEXT_DOMAIN}.mo)
  add_custom_command(
    OUTPUT ${_mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OMBREL_CATALOG_DIR}/${language}/LC_MESSAGES
    COMMAND ${OMBREL_MSGFMT} --check -o ${_mo} ${_po}
    DEPENDS ${_po}
    COMMENT "Compiling the ${language} catalog")
  list(APPEND _catalogs ${_mo})
  list(APPEND _po_files ${_po})
  install(FILES ${_mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()

# The desktop entry and the metainfo with their translated texts.
set(_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(OMBREL_TRANSLATED_DIR ${PROJECT_BINARY_DIR}/packaging)
set(_desktop ${OMBREL_TRANSLATED_DIR}/org.ombrel.Ombrel.desktop)
set(_metainfo ${OMBREL_TRANSLATED_DIR}/org.ombrel.Ombrel.metainfo.xml)
add_custom_command(
  OUTPUT ${_desktop} ${_metainfo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OMBREL_TRANSLATED_DIR}
  COMMAND ${OMBREL_MSGFMT} --desktop --template=${_packaging_source}/org.ombrel.Ombrel.desktop
          -d ${_po_dir} -o ${_desktop}
  COMMAND ${OMBREL_MSGFMT} --xml --template=${_packaging_source}/org.ombrel.Ombrel.metainfo.xml
          -d ${_po_dir} -o ${_metainfo}
  DEPENDS ${_po_files} ${_po_dir}/LINGUAS ${_packaging_source}/org.ombrel.Ombrel.desktop
          ${_packaging_source}/org.ombrel.Ombrel.metainfo.xml
  COMMENT "Translating the desktop entry and the AppStream metadata")

add_custom_target(ombrel_catalogs ALL DEPENDS ${_catalogs} ${_desktop} ${_metainfo})

# `cmake --build build --target ombrel_update_pot`: the same as running
# po/update-pot.sh (the template made again, merged into every catalog, whose
# texts the code no longer marks are dropped, not kept as obsolete entries).
add_custom_target(ombrel_update_pot
  COMMAND bash ${_po_dir}/update-pot.sh
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Refreshing po/ombrel.pot and merging it into the catalogs"
  VERBATIM)
