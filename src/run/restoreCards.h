// Runs one repair job, from reading the two input files to the closing counts.
// A card takes the FIRST reference name in file order within tolerance, not the
// closest: an earlier near miss beats a later exact match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lists/cardList.h"
#include "matching/nameList.h"
#include "files/outputTarget.h"
#include "progress.h"

// Stops the program with status 1 and the diagnostic of a card list file that
// gave no bytes (scrambledFile, the bytes read) or failed to read (complete
// false, reason the system's text); returns otherwise. The tool's and the
// chunked run's one wording of that failure.
void checkCardsRead(const std::string& fileName, std::string_view scrambledFile, bool complete,
                    const std::string& reason);

class restoreCards {
 public:
  // Both names must end in ".txt"; a name that does not stops the program
  // with a diagnostic and status 1.
  restoreCards(std::string fileName, std::string referenceFileName);

  // Reads both lists, repairs, writes "repairedCards.txt" and
  // "scrambledList.txt" and prints the counts, holding the working
  // directory's lock from the first read to the last write. A missing,
  // unreadable or empty scrambled list file, or standard output or error
  // that is an input, stops the program with status 1 before anything is
  // written. Returns false when the run went on past
  // trouble (an unreadable reference list, an output that could not be
  // written or is an input, standard output or error or the other output
  // under another name, a report that could not be written); the
  // diagnostics are on standard error by then.
  bool restore();

 private:
  void readScrambled();
  void readReference();
  void restoreIndividualCards();
  // Writes count cards, the card list line of card i appended by
  // appendLine(i, out), as a card list file at destination, or reports
  // refusal instead when it is not empty.
  template <typename AppendLine>
  void writeListToFile(std::size_t count, const AppendLine& appendLine, OutputTarget destination,
                       const std::string& refusal);
  void printRepairStats();

  // Writes one report line to standard output at once; the first failure is
  // reported on standard error, marks the run as troubled and ends the report.
  void printReportLine(const std::string& line);
  // Reports trouble that lets the run go on.
  void reportTrouble(const std::string& message);

  const float L_TOLERANCE;
  int totalCardsAmount;
  int repairedCardsAmount;
  std::string fileName;
  std::string referenceFileName;
  CardList cardList;
  NameList referenceList;
  // A repaired card is the card and the reference name it takes, which are
  // joined only when it is written.
  struct Repair {
    std::size_t card;       // in cardList
    std::size_t reference;  // in referenceList
  };
  std::vector<Repair> repairedCards;
  bool troubleFree = true;
  bool reportLost = false;
  // Every message to standard error goes through it (Progress::say).
  Progress progress;
};
