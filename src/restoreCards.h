// Runs one repair job, from reading the two input files to the closing counts.
// A card takes the FIRST reference name in file order within tolerance, not the
// closest: an earlier near miss beats a later exact match.
#pragma once

#include <string>
#include <vector>

#include "Cards.h"

class restoreCards {
 public:
  // Both names must end in ".txt"; a name that does not stops the program
  // with a diagnostic and status 1.
  restoreCards(std::string fileName, std::string referenceFileName);

  // Reads both lists, repairs, writes "repairedCards.txt" and
  // "scrambledList.txt" and prints the counts, holding the working
  // directory's lock from the first read to the last write. A missing,
  // unreadable or empty scrambled list file stops the program with status 1
  // before anything is written. Returns false when the run went on past
  // trouble (an unreadable reference list, an output that could not be
  // written or is an input, standard output or the other output under
  // another name, a report that could not be written); the
  // diagnostics are on standard error by then.
  bool restore();

 private:
  void readScrambled();
  void readReference();
  void restoreIndividualCards();
  // Writes listToWrite as a card list file, or reports refusal instead when
  // it is not empty.
  void writeListToFile(std::vector<Cards> listToWrite, std::string destinationFileName, const std::string& refusal);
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
  std::vector<Cards> cardList;
  std::vector<std::string> referenceList;
  std::vector<Cards> repairedCards;
  bool troubleFree = true;
  bool reportLost = false;
};
