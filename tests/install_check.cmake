# Installs the build into a scratch prefix and checks what a desktop user gets: both programs
# in bin/, a desktop entry that desktop-file-validate accepts, the icon at 48 px and as SVG in
# the hicolor theme, a man page that groff reads without a warning, and (with PYTHON, the
# interpreter, and PYTHON_DIR, the site directory under the prefix) the Python package, which
# that interpreter imports from there and segments with.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVALIDATE=... -DGROFF=... -DVERSION=...
#         [-DPYTHON=... -DPYTHON_DIR=...] -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
    bin/tilvax bin/tilvax-cli
    share/applications/tilvax.desktop
    share/icons/hicolor/48x48/apps/tilvax.png
    share/icons/hicolor/scalable/apps/tilvax.svg
    share/man/man1/tilvax-cli.1)
foreach(path ${expected})
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

execute_process(COMMAND "${VALIDATE}" "${PREFIX}/share/applications/tilvax.desktop"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()

# PNG: signature, then the IHDR chunk's width and height, 48 each (0x30).
file(READ "${PREFIX}/share/icons/hicolor/48x48/apps/tilvax.png" head LIMIT 24 HEX)
if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000030" OR NOT head MATCHES "00000030$")
  message(FATAL_ERROR "the 48 px icon is not a 48 x 48 PNG: ${head}")
endif()
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/tilvax.svg" svg)
if(NOT svg MATCHES "<svg ")
  message(FATAL_ERROR "the scalable icon is not an SVG drawing")
endif()

execute_process(COMMAND "${GROFF}" -man -ww -z "${PREFIX}/share/man/man1/tilvax-cli.1"
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: ${warnings}")
endif()
file(READ "${PREFIX}/share/man/man1/tilvax-cli.1" page)
if(NOT page MATCHES "Tilvax ${VERSION}" OR page MATCHES "@")
  message(FATAL_ERROR "the man page does not carry the version ${VERSION}")
endif()

execute_process(COMMAND "${PREFIX}/bin/tilvax-cli" --version OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "tilvax-cli ${VERSION}\n")
  message(FATAL_ERROR "installed tilvax-cli --version: ${status} '${out}'")
endif()

if(PYTHON)
  set(package "${PREFIX}/${PYTHON_DIR}/tilvax")
  file(GLOB module "${package}/_tilvax*.so")
  if(NOT module OR NOT EXISTS "${package}/__init__.py" OR NOT EXISTS "${package}/dask.py")
    message(FATAL_ERROR "the Python package is not installed complete in ${package}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PREFIX}/${PYTHON_DIR}" "${PYTHON}" -c
                          "import numpy, tilvax, tilvax.dask; print(tilvax.__file__); print(tilvax.segment(numpy.zeros((2, 3, 3), numpy.uint8)).labels.shape)"
                  OUTPUT_VARIABLE out ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${package}/__init__.py\n(2, 3)\n")
    message(FATAL_ERROR "the installed tilvax package does not import from ${package}: ${status} '${out}' ${error}")
  endif()
endif()
