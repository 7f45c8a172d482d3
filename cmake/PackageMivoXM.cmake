# Debian packages of the library and its tool: `cmake --build BUILD --target package` writes
#   libmivoxmN      the shared library (component Runtime), its symbols file and shlibs,
#   libmivoxm-dev   the header, the static library, pkg-config's and CMake's files (Development),
#   mivoxm-tools    the mivoxm command and its manual page (Tools),
# N being the soname's major version. dpkg-shlibdeps works out what each package depends on.
set(mivoxm_runtime_package "libmivoxm${PROJECT_VERSION_MAJOR}")
set(mivoxm_debian "${PROJECT_BINARY_DIR}/debian")

# The symbols file, from what the built library exports (cmake/DebianSymbols.cmake).
add_custom_command(OUTPUT "${mivoxm_debian}/symbols"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${mivoxm_debian}"
  COMMAND "${CMAKE_COMMAND}" "-DLIBRARY=$<TARGET_FILE:mivoxm_shared>" "-DNM=${CMAKE_NM}"
          "-DSONAME=$<TARGET_SONAME_FILE_NAME:mivoxm_shared>" "-DPACKAGE=${mivoxm_runtime_package}"
          -DDEV_PACKAGE=libmivoxm-dev "-DOUT=${mivoxm_debian}/symbols"
          -P "${PROJECT_SOURCE_DIR}/cmake/DebianSymbols.cmake"
  DEPENDS mivoxm_shared "${PROJECT_SOURCE_DIR}/cmake/DebianSymbols.cmake" VERBATIM)
add_custom_target(mivoxm_debian_symbols ALL DEPENDS "${mivoxm_debian}/symbols")

# Each package's copyright and changelog, in the packages only (not in a plain install).
configure_file(cmake/debian/changelog.in "${mivoxm_debian}/changelog" @ONLY)
add_custom_command(OUTPUT "${mivoxm_debian}/changelog.gz"
  COMMAND gzip -9n -c "${mivoxm_debian}/changelog" > "${mivoxm_debian}/changelog.gz"
  DEPENDS "${mivoxm_debian}/changelog" VERBATIM)
add_custom_target(mivoxm_debian_changelog ALL DEPENDS "${mivoxm_debian}/changelog.gz")
foreach(pair "Runtime;${mivoxm_runtime_package}" "Development;libmivoxm-dev" "Tools;mivoxm-tools")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${mivoxm_debian}/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mivoxm)
set(CPACK_PACKAGE_VENDOR "The Zorvik developers")
set(CPACK_PACKAGE_CONTACT "The Zorvik developers <zorvik@example.org>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/zorvik")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${mivoxm_runtime_package}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(mivoxm_about "MivoXM reads tracker modules (ProTracker MOD, FastTracker 2 XM,
Scream Tracker 3 S3M and Impulse Tracker IT), plays their effects, envelopes
and instruments tick by tick and mixes them in 32-bit fixed point with a
choice of interpolations, through a C99 interface.")
# CPack indents the lines after the first (the synopsis) and turns an empty line into " .".
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "MOD, XM, S3M and IT module player library
${mivoxm_about}

This package holds the shared library.")
# shlibs for the packages that hold a shared library (this one), and the symbols file; the
# trigger runs ldconfig (CPack's own postinst and postrm call it too).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE "${mivoxm_debian}/triggers" "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${mivoxm_debian}/symbols;${mivoxm_debian}/triggers")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libmivoxm-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${mivoxm_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "MOD, XM, S3M and IT module player library (development files)
${mivoxm_about}

This package holds the header, the static library, the pkg-config file
(mivoxm) and the CMake package (find_package(MivoXM)).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME mivoxm-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "MOD, XM, S3M and IT module player and renderer
The mivoxm command lists what a tracker module holds, traces its sequencer
tick by tick, renders it to a WAV or FLAC file and plays it through the sound
device, with the MivoXM engine.")

include(CPack)
