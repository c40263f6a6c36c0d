# Install rules and the Debian package. `cmake --install <build> --prefix DIR`
# puts bin/restore-cards and share/man/man1/restore-cards.1.gz under DIR; all
# destinations are relative, so the prefix alone decides where they land.
# `cpack -G DEB` in the build directory packs the same files into
# restore-cards_<version>_<arch>.deb.
include(GNUInstallDirs)

set(RESTORE_CARDS_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/restore-cards.1)

# The page is written by hand and carries the version in its footer; a
# release that forgets it would ship a page that names the wrong version.
file(STRINGS ${RESTORE_CARDS_MAN_PAGE} manTitle REGEX "^\\.TH ")
if(NOT manTitle MATCHES "\"restore-cards ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "doc/restore-cards.1: the .TH line must name \"restore-cards ${PROJECT_VERSION}\", found: ${manTitle}")
endif()

# Packagers expect manual pages gzipped; -n leaves out the name and time
# stamp, so the same page always gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(RESTORE_CARDS_MAN_GZ ${PROJECT_BINARY_DIR}/man/restore-cards.1.gz)
add_custom_command(
  OUTPUT ${RESTORE_CARDS_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${RESTORE_CARDS_MAN_PAGE} ${PROJECT_BINARY_DIR}/man/restore-cards.1
  COMMAND ${GZIP_PROGRAM} -9nf ${PROJECT_BINARY_DIR}/man/restore-cards.1
  DEPENDS ${RESTORE_CARDS_MAN_PAGE}
  COMMENT "Compressing the manual page"
  VERBATIM
)
add_custom_target(manpage ALL DEPENDS ${RESTORE_CARDS_MAN_GZ})

install(TARGETS restore-cards RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RESTORE_CARDS_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME restore-cards)
set(CPACK_PACKAGE_VENDOR "restore-cards developers")
set(CPACK_PACKAGE_CONTACT "restore-cards developers <restore-cards@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "restore-cards reads a list of cards (scrambled.txt) and a list of correct names\n"
    "(reference.txt) from the current directory. Each card takes the first correct\n"
    "name in file order whose edit distance is below 0.2675 per byte of its name.\n"
    "It writes the repaired cards to repairedCards.txt, the cards as read to\n"
    "scrambledList.txt, and prints one line per repair and the counts.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# DEB-DEFAULT gives <name>_<version>_<arch>.deb, the Debian naming.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
