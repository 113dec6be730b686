# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages: bkt.exe with its help documents and licence in one zip,
# to unzip into a folder of its own (the settings file is written beside them),
# and the same in a per-user installer (bkt.nsi) built by Debian's makensis.
set(BKT_ZIP ${CMAKE_BINARY_DIR}/bkt-${PROJECT_VERSION}-win64.zip)
set(bkt_zip_dir ${CMAKE_CURRENT_BINARY_DIR}/zip)
add_custom_command(
  OUTPUT ${BKT_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${bkt_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bkt_zip_dir}/en
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:bkt> ${CMAKE_BINARY_DIR}/bkt.html
          ${PROJECT_SOURCE_DIR}/LICENSE ${bkt_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/en/bkt.html ${bkt_zip_dir}/en
  COMMAND ${CMAKE_COMMAND} -E chdir ${bkt_zip_dir}
          ${CMAKE_COMMAND} -E tar cf ${BKT_ZIP} --format=zip bkt.exe bkt.html en/bkt.html LICENSE
  DEPENDS bkt ${CMAKE_BINARY_DIR}/bkt.html ${CMAKE_BINARY_DIR}/en/bkt.html
          ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Packing bkt-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
add_custom_target(bkt_zip ALL DEPENDS ${BKT_ZIP})

find_program(BKT_MAKENSIS makensis REQUIRED) # nsis
set(BKT_SETUP ${CMAKE_BINARY_DIR}/bkt-${PROJECT_VERSION}-win64-setup.exe)
math(EXPR bkt_setup_minor "${PROJECT_VERSION_MINOR}")
add_custom_command(
  OUTPUT ${BKT_SETUP}
  COMMAND ${BKT_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
          -DVERSION_QUAD=${PROJECT_VERSION_MAJOR}.${bkt_setup_minor}.0.0
          -DEXE=$<TARGET_FILE:bkt> -DHELP=${CMAKE_BINARY_DIR}/bkt.html
          -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DICON=${BKT_ICO} -DOUTFILE=${BKT_SETUP}
          ${CMAKE_CURRENT_SOURCE_DIR}/bkt.nsi
  DEPENDS bkt ${CMAKE_BINARY_DIR}/bkt.html ${PROJECT_SOURCE_DIR}/LICENSE ${BKT_ICO}
          ${CMAKE_CURRENT_SOURCE_DIR}/bkt.nsi
  COMMENT "Building bkt-${PROJECT_VERSION}-win64-setup.exe"
  VERBATIM)
add_custom_target(bkt_setup ALL DEPENDS ${BKT_SETUP})
