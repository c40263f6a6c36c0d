# Install rules and the Debian package. `cmake --install <build> --prefix DIR`
# puts bin/restore-cards and bin/restore-cards-parallel, their pages
# share/man/man1/restore-cards.1.gz and restore-cards-parallel.1.gz and, in
# share/doc/restore-cards/, the copyright, changelog.gz and the example's two
# input files under DIR; all destinations are relative, so the prefix alone
# decides where they land. The README's uninstall commands name the
# directories these files go to (bin, share/man/man1,
# share/doc/restore-cards/examples): a new destination goes there too, or it
# is left behind empty. `cpack -G DEB` in the build directory packs the
# same files into restore-cards_<version>_<arch>.deb, laid out as Debian's
# checker (lintian) expects of a native package.
include(GNUInstallDirs)

set(RESTORE_CARDS_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/restore-cards.1)
set(RESTORE_CARDS_PARALLEL_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/restore-cards-parallel.1)

# The pages are written by hand and carry the version in their footers; a
# release that forgets one would ship a page that names the wrong version.
foreach(page ${RESTORE_CARDS_MAN_PAGE} ${RESTORE_CARDS_PARALLEL_MAN_PAGE})
  file(STRINGS ${page} manTitle REGEX "^\\.TH ")
  if(NOT manTitle MATCHES "\"restore-cards ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "${page}: the .TH line must name \"restore-cards ${PROJECT_VERSION}\", found: ${manTitle}")
  endif()
endforeach()

# The changelog is kept in Debian's changelog format: the package's version
# has no Debian revision, so lintian takes it as native and parses its
# changelog.gz as a Debian changelog. Its first entry is the release built.
set(RESTORE_CARDS_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG)
file(STRINGS ${RESTORE_CARDS_CHANGELOG} changelogTop LIMIT_COUNT 1)
if(NOT changelogTop MATCHES "^restore-cards \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "CHANGELOG: the first entry must be \"restore-cards (${PROJECT_VERSION})\", found: ${changelogTop}")
endif()

# The copyright file in Debian's machine-readable format, its licence text
# taken from LICENSE so that the two never differ: the paragraphs after the
# copyright line, each line indented by one space and blank lines as " .".
set(RESTORE_CARDS_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${RESTORE_CARDS_LICENSE} licenseText)
if(NOT licenseText MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(copyrightHolder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licenseBody)
string(REPLACE "\n\n" "\n.\n" licenseBody "${licenseBody}")
string(REPLACE "\n" "\n " licenseBody "${licenseBody}")
set(RESTORE_CARDS_COPYRIGHT ${PROJECT_BINARY_DIR}/doc/copyright)
file(CONFIGURE OUTPUT ${RESTORE_CARDS_COPYRIGHT} @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: restore-cards

Files: *
Copyright: @copyrightHolder@
License: Expat
Comment: The MIT licence, as in the file LICENSE of the source.

License: Expat
 @licenseBody@
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${RESTORE_CARDS_MAN_PAGE} ${RESTORE_CARDS_PARALLEL_MAN_PAGE} ${RESTORE_CARDS_CHANGELOG} ${RESTORE_CARDS_LICENSE})

# Packagers expect manual pages and changelogs gzipped at the highest level;
# -n leaves out the name and time stamp, so the same text always gives the
# same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
# gzipInto(SOURCE OUTPUT): a build rule writing SOURCE gzipped to OUTPUT.
function(gzipInto source output)
  get_filename_component(outputDir ${output} DIRECTORY)
  get_filename_component(plainName ${output} NAME_WLE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${outputDir}/${plainName}
    COMMAND ${GZIP_PROGRAM} -9nf ${outputDir}/${plainName}
    DEPENDS ${source}
    COMMENT "Compressing ${plainName}"
    VERBATIM
  )
endfunction()
set(RESTORE_CARDS_MAN_GZ ${PROJECT_BINARY_DIR}/man/restore-cards.1.gz)
set(RESTORE_CARDS_PARALLEL_MAN_GZ ${PROJECT_BINARY_DIR}/man/restore-cards-parallel.1.gz)
set(RESTORE_CARDS_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/doc/changelog.gz)
gzipInto(${RESTORE_CARDS_MAN_PAGE} ${RESTORE_CARDS_MAN_GZ})
gzipInto(${RESTORE_CARDS_PARALLEL_MAN_PAGE} ${RESTORE_CARDS_PARALLEL_MAN_GZ})
gzipInto(${RESTORE_CARDS_CHANGELOG} ${RESTORE_CARDS_CHANGELOG_GZ})
add_custom_target(packagedDocs ALL DEPENDS ${RESTORE_CARDS_MAN_GZ} ${RESTORE_CARDS_PARALLEL_MAN_GZ}
  ${RESTORE_CARDS_CHANGELOG_GZ})

# The companion runs the tool beside it, so the two go to one directory.
install(TARGETS restore-cards restore-cards-parallel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (`cmake --install --strip`, and CPack with
# CPACK_STRIP_FILES) drops the symbols only; Debian's packages also lose the
# .comment and .note sections, which hold nothing but tool version strings.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program restore-cards restore-cards-parallel)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(FILES ${RESTORE_CARDS_MAN_GZ} ${RESTORE_CARDS_PARALLEL_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RESTORE_CARDS_COPYRIGHT} ${RESTORE_CARDS_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/deck/reference.txt ${PROJECT_SOURCE_DIR}/examples/deck/scrambled.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME restore-cards)
set(CPACK_PACKAGE_VENDOR "The restore-cards developers")
# The .invalid top-level domain is reserved never to exist: the address is
# well formed, as the package format wants, and names no host at all, so no
# mail can reach a stranger's. Bugs go to the project's issue tracker.
set(CPACK_PACKAGE_CONTACT "The restore-cards developers <maintainers@restore-cards.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "restore-cards reads a list of cards (scrambled.txt) and a list of correct names\n"
    "(reference.txt) from the current directory. Each card takes the first correct\n"
    "name in file order whose edit distance is below 0.2675 per byte of its name.\n"
    "It writes the repaired cards to repairedCards.txt, the cards as read to\n"
    "scrambledList.txt, and prints one line per repair and the counts.\n"
    "restore-cards-parallel does the same job in chunks of lines run by GNU parallel\n"
    "on every core or on other machines, with the same result.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# restore-cards-parallel runs its chunks through GNU parallel; the tool
# itself needs nothing of it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS parallel)
# A cross-built package (cmake/aarch64-linux-gnu.cmake) is for the target's
# architecture, not the build machine's. There dpkg-shlibdeps would name the
# cross compiler's library packages (libgcc-s1-arm64-cross), which no arm64
# machine has, so the dependencies are stated: those dpkg-shlibdeps finds for
# the native build, which CI checks are the same.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    message(FATAL_ERROR "packaging: no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
endif()
# DEB-DEFAULT gives <name>_<version>_<arch>.deb, the Debian naming.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
