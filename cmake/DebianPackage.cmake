# `cpack` in a build folder (./dev package) makes a Debian package of what `cmake --install`
# installs: both programs, the manual page, the bash completion, the desktop entry and the
# icon. dpkg-shlibdeps finds the libraries the programs need and declares their packages,
# so `apt install ./mbgen_VERSION_ARCH.deb` brings them in.
#
# The package carries what Debian asks of every package: the copyright file, a changelog and
# compressed manual pages (the pages are compressed where they are made, src/cli and src/app).

# The maintainers, as the project's history names them; a distribution that packages mbgen
# gives its own.
set(MBGEN_PACKAGE_MAINTAINER
    "mbgen maintainers <maintainers@users.noreply.c-seed-6a335677.example>"
    CACHE STRING "The Maintainer of the Debian package: NAME <ADDRESS>")

# The changelog's date is the one of the last commit, so that a package built twice of the
# same tree is the same; without the history, the date of the build.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%cD
                OUTPUT_VARIABLE MBGEN_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET RESULT_VARIABLE dated)
if(NOT dated EQUAL 0 OR MBGEN_CHANGELOG_DATE STREQUAL "")
  string(TIMESTAMP MBGEN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
include(GNUInstallDirs)
set(docs ${PROJECT_BINARY_DIR}/debian-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${docs}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${docs}/changelog.gz
  COMMAND ${GZIP} -9nc ${docs}/changelog > ${docs}/changelog.gz
  DEPENDS ${docs}/changelog VERBATIM)
add_custom_target(mbgen-changelog ALL DEPENDS ${docs}/changelog.gz)
install(FILES ${docs}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mbgen)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mbgen)
set(CPACK_PACKAGE_VENDOR "mbgen")
set(CPACK_PACKAGE_CONTACT "${MBGEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compile input-method code tables into .mb files")
# One paragraph, its lines shorter than 80 columns as Debian reads them.
set(CPACK_PACKAGE_DESCRIPTION
    "mbgen reads a code-table source (UTF-16LE text: a description block, then\n\
one word and key code per line) and writes the binary code table that an\n\
input-method engine loads. It checks sources, verifies, dumps and searches\n\
tables, imports UTF-8, UTF-16BE, GBK and GB18030 texts, and imports and\n\
exports the tables of rime, ibus-table and fcitx5 (libime). mbgen-gui is the\n\
same in a window.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window speaks Chinese: a font that has its characters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
