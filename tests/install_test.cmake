# Installs the build into a fresh prefix and runs the installed binary on a
# small case in a fresh directory, so a broken install rule (wrong
# destination, a missing or uncompressed manual page, stray files) fails here
# and not first on a user's machine.
#
# Run as: cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch dir>
#               -DBINDIR=<bin dir> -DMANDIR=<man dir> -DDOCDIR=<doc dir>
#               -P install_test.cmake
# BINDIR, MANDIR and DOCDIR are the relative install directories the build
# uses.
foreach(var BUILD_DIR WORK_DIR BINDIR MANDIR DOCDIR)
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

execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE installLog
  ERROR_VARIABLE installLog)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${installLog}")
endif()

set(binary ${prefix}/${BINDIR}/restore-cards)
set(manPage ${prefix}/${MANDIR}/man1/restore-cards.1.gz)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
set(wanted ${BINDIR}/restore-cards ${MANDIR}/man1/restore-cards.1.gz
  ${DOCDIR}/copyright ${DOCDIR}/changelog.gz ${DOCDIR}/examples/reference.txt ${DOCDIR}/examples/scrambled.txt)
list(SORT wanted)
expectEqual("installed files" "${wanted}" "${installed}")

foreach(gzipped ${manPage} ${prefix}/${DOCDIR}/changelog.gz)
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

if(failures)
  message(FATAL_ERROR "installed tool misbehaves:${failures}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
