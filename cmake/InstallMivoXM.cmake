# Installs the engine as a package: the C header, the shared and static libraries,
# pkg-config's mivoxm.pc and the CMake package MivoXM. Components, one a Debian package
# (cmake/PackageMivoXM.cmake): Runtime (the shared library), Development (the rest).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS mivoxm_shared mivoxm EXPORT MivoXMTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/include/mivoxm/mivoxm.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mivoxm
  COMPONENT Development)
install(EXPORT MivoXMTargets NAMESPACE MivoXM:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/MivoXM
  COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/MivoXMConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MivoXMConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/MivoXM)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MivoXMConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MivoXMConfig.cmake ${PROJECT_BINARY_DIR}/MivoXMConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/MivoXM COMPONENT Development)

# The prefix is known only at install time: the file is written then, into a folder of its
# own for each destination, so that installs to two prefixes at once (tests) do not mix.
install(CODE "
  set(CMAKE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  string(MD5 _mivoxm_destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(_mivoxm_pc \"${PROJECT_BINARY_DIR}/pkgconfig/\${_mivoxm_destination}/mivoxm.pc\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/mivoxm.pc.in\" \"\${_mivoxm_pc}\" @ONLY)
  file(INSTALL \"\${_mivoxm_pc}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
" COMPONENT Development)
