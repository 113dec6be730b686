# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack for each generator.
if(CPACK_GENERATOR STREQUAL "DEB" AND
   NOT CPACK_BKT_CONFIGURED_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR
    "The package installs under ${CPACK_PACKAGING_INSTALL_PREFIX}, but this build was configured "
    "for ${CPACK_BKT_CONFIGURED_PREFIX}: an installed bkt would then keep root's settings in "
    "its bin folder. Build it with `cmake --preset package` (or "
    "-DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX}).")
endif()
