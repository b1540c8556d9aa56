# `cpack` in a build folder (./dev package) makes a Debian package of what `cmake --install`
# installs: both programs, the manual page, the bash completion, the desktop entry and the
# icon. dpkg-shlibdeps finds the libraries the programs need and declares their packages,
# so `apt install ./mbgen_VERSION_ARCH.deb` brings them in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mbgen)
set(CPACK_PACKAGE_VENDOR "mbgen")
set(CPACK_PACKAGE_CONTACT "mbgen developers <mbgen@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compile input-method code tables into .mb files")
set(CPACK_PACKAGE_DESCRIPTION
    "mbgen reads a code-table source (UTF-16LE text: a description block, then one word and \
key code per line) and writes the binary code table that an input-method engine loads. It \
checks sources, verifies, dumps and searches tables, and imports UTF-8, UTF-16BE, GBK and \
GB18030 texts. mbgen-gui is the same in a window.")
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
