# Checks of the installation and of the Debian package (packaging/check-package.sh).
set(_check_package ${PROJECT_SOURCE_DIR}/packaging/check-package.sh)

add_test(NAME packaging.install
         COMMAND bash ${_check_package} install ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(packaging.install PROPERTIES TIMEOUT 120)

# A package of an instrumented build is of no use to anyone; skip it there.
if(NOT OMBREL_SANITIZE)
  add_executable(hardening_probe ${CMAKE_CURRENT_LIST_DIR}/hardening_probe.cpp)
  add_test(NAME packaging.deb
           COMMAND bash ${_check_package} deb ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                   $<TARGET_FILE:hardening_probe>)
  # lintian alone takes a minute or more on a busy machine.
  set_tests_properties(packaging.deb PROPERTIES TIMEOUT 480)
endif()
