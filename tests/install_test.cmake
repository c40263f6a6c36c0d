# Installs the build into a fresh prefix and runs the installed binary on a
# small case in a fresh directory, so a broken install rule (wrong
# destination, a missing or uncompressed manual page, stray files) fails here
# and not first on a user's machine. Then it runs the README's uninstall
# commands on that prefix and on one that holds other files, so that the
# directories they name keep up with the install rules.
#
# Run as: cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch dir>
#               -DBINDIR=<bin dir> -DMANDIR=<man dir> -DDOCDIR=<doc dir>
#               -DREADME=<README.md> -P install_test.cmake
# BINDIR, MANDIR and DOCDIR are the relative install directories the build
# uses. The build's install_manifest.txt is put back as it was: it lists a
# user's own install, which the README's uninstall commands read.
foreach(var BUILD_DIR WORK_DIR BINDIR MANDIR DOCDIR README)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_test.cmake needs -D${var}=...")
  endif()
endforeach()

set(failures "")
function(expectEqual what expected actual)
  if(NOT expected STREQUAL actual)
    set(failures "${failures}\n${what}:\n  expected [${expected}]\n  actual   [${actual}]" PARENT_SCOPE)
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(runDir ${WORK_DIR}/run)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${runDir})

set(manifest ${BUILD_DIR}/install_manifest.txt)
set(savedManifest ${WORK_DIR}/install_manifest.txt.saved)
if(EXISTS ${manifest})
  file(RENAME ${manifest} ${savedManifest})
endif()
# Puts the build's manifest back as it was before this test.
function(restoreManifest)
  if(EXISTS ${savedManifest})
    file(RENAME ${savedManifest} ${manifest})
  else()
    file(REMOVE ${manifest})
  endif()
endfunction()

# installInto(PREFIX): cmake --install into PREFIX; a failure ends the test.
function(installInto into)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${into}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE installLog
    ERROR_VARIABLE installLog)
  if(NOT status EQUAL 0)
    restoreManifest()
    message(FATAL_ERROR "cmake --install failed (${status}):\n${installLog}")
  endif()
endfunction()
installInto(${prefix})

set(binary ${prefix}/${BINDIR}/restore-cards)
set(manPage ${prefix}/${MANDIR}/man1/restore-cards.1.gz)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
set(companion ${prefix}/${BINDIR}/restore-cards-parallel)
set(wanted ${BINDIR}/restore-cards ${MANDIR}/man1/restore-cards.1.gz
  ${BINDIR}/restore-cards-parallel ${MANDIR}/man1/restore-cards-parallel.1.gz
  ${DOCDIR}/copyright ${DOCDIR}/changelog.gz ${DOCDIR}/examples/reference.txt ${DOCDIR}/examples/scrambled.txt)
list(SORT wanted)
expectEqual("installed files" "${wanted}" "${installed}")

foreach(gzipped ${manPage} ${prefix}/${MANDIR}/man1/restore-cards-parallel.1.gz ${prefix}/${DOCDIR}/changelog.gz)
  if(EXISTS ${gzipped})
    file(READ ${gzipped} magic LIMIT 2 HEX)
    expectEqual("${gzipped} starts with the gzip magic bytes" "1f8b" "${magic}")
  endif()
endforeach()

if(EXISTS ${binary})
  # A near miss, a card no name fits, and an empty reference line, which
  # must not repair the empty card.
  file(WRITE ${runDir}/scrambled.txt "Grey Wlof|B|1|Beast|3\nXylophone Dragon|5DD|7|Beast|1\n\n")
  file(WRITE ${runDir}/reference.txt "\nGrey Wolf\n")
  execute_process(
    COMMAND ${binary}
    WORKING_DIRECTORY ${runDir}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  expectEqual("exit status" "0" "${status}")
  expectEqual("standard output" "Repaired card: Grey Wolf\nscrambled cards: 3\nrepaired cards: 1\n" "${out}")
  expectEqual("standard error" "" "${err}")
  file(READ ${runDir}/repairedCards.txt repaired)
  expectEqual("repairedCards.txt" "Grey Wolf|B|1|Beast|3\n" "${repaired}")
  file(READ ${runDir}/scrambledList.txt scrambledList)
  expectEqual("scrambledList.txt" "Grey Wlof|B|1|Beast|3\nXylophone Dragon|5DD|7|Beast|1\n||||\n" "${scrambledList}")
endif()

# The installed companion runs the installed tool beside it, and gives the
# same bytes.
find_program(PARALLEL_PROGRAM parallel)
if(EXISTS ${companion} AND PARALLEL_PROGRAM)
  file(REMOVE ${runDir}/repairedCards.txt ${runDir}/scrambledList.txt)
  execute_process(
    COMMAND ${companion} --chunk-lines 1
    WORKING_DIRECTORY ${runDir}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  expectEqual("restore-cards-parallel: exit status" "0" "${status}")
  expectEqual("restore-cards-parallel: standard output" "Repaired card: Grey Wolf\nscrambled cards: 3\nrepaired cards: 1\n" "${out}")
  expectEqual("restore-cards-parallel: standard error" "" "${err}")
  file(READ ${runDir}/repairedCards.txt repaired)
  expectEqual("restore-cards-parallel: repairedCards.txt" "Grey Wolf|B|1|Beast|3\n" "${repaired}")
elseif(NOT PARALLEL_PROGRAM)
  message(STATUS "GNU parallel (the program parallel) is not on PATH: the installed restore-cards-parallel is not run")
endif()

# The README's uninstall commands: the code block that reads the manifest,
# run with the build's manifest and the prefix in place of ~/.local.
file(READ ${README} readme)
string(REGEX MATCH "```sh\n(xargs [^`]*install_manifest\\.txt[^`]*)```" found "${readme}")
set(uninstall "${CMAKE_MATCH_1}")
if(NOT uninstall)
  set(failures "${failures}\nREADME.md: no uninstall commands (a sh block starting with xargs that reads install_manifest.txt)")
endif()
string(REPLACE "build/install_manifest.txt" "${manifest}" uninstall "${uninstall}")

# uninstallFrom(PREFIX EXPECTED...): runs the README's commands on PREFIX, where
# the last install went, and checks that what is left under PREFIX (files and
# directories, relative) is EXPECTED.
function(uninstallFrom from)
  string(REPLACE "~/.local" "${from}" commands "${uninstall}")
  execute_process(COMMAND sh -c "${commands}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expectEqual("README's uninstall in ${from}: exit status" "0" "${status}")
  expectEqual("README's uninstall in ${from}: output" "" "${out}${err}")
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${from} ${from}/*)
  list(SORT left)
  set(expected ${ARGN})
  list(SORT expected)
  expectEqual("left in ${from} after the README's uninstall" "${expected}" "${left}")
  if(NOT IS_DIRECTORY ${from})
    set(failures "${failures}\nthe README's uninstall removed the prefix ${from}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

if(uninstall)
  uninstallFrom(${prefix})
  # Other files in the install's directories keep theirs.
  set(shared ${WORK_DIR}/shared)
  file(WRITE ${shared}/${BINDIR}/other "")
  file(WRITE ${shared}/${MANDIR}/man1/other.1 "")
  installInto(${shared})
  set(otherPaths ${BINDIR} ${BINDIR}/other ${MANDIR}/man1/other.1)
  set(dir ${MANDIR}/man1)
  while(dir)
    list(APPEND otherPaths ${dir})
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  uninstallFrom(${shared} ${otherPaths})
endif()

restoreManifest()
if(failures)
  message(FATAL_ERROR "the install, the installed tool or the README's uninstall misbehaves:${failures}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
