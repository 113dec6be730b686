# SPDX-License-Identifier: GPL-3.0-or-later
# A test's label is the first folder of its source below tests/: core,
# platform, app, components, widgets, pictures, forms, process, system or
# install, so `ctest -L core` runs what tests/core holds.
function(bkt_test_label out source)
  get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/tests ${path})
  string(REGEX REPLACE "/.*" "" folder ${relative})
  set(${out} ${folder} PARENT_SCOPE)
endfunction()
