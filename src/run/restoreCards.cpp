#include "restoreCards.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "lists/cardLines.h"
#include "check.h"
#include "files/directoryLock.h"
#include "helpMethods.h"
#include "files/inputFile.h"
#include "lists/inputWarnings.h"
#include "matching/acceptance.h"
#include "matching/nameMatcher.h"
#include "files/outputClashes.h"
#include "files/outputFile.h"

restoreCards::restoreCards(std::string cardFileName, std::string referenceListName)
    : L_TOLERANCE(ACCEPTED_EDITS_PER_BYTE),
      totalCardsAmount(0),
      repairedCardsAmount(0),
      fileName(std::move(cardFileName)),
      referenceFileName(std::move(referenceListName)) {
  CHECK_OR_EXIT(endsWith(fileName, ".txt"), "the card list file name \"" + fileName + "\" does not end in \".txt\"");
  CHECK_OR_EXIT(endsWith(referenceFileName, ".txt"),
                "the reference list file name \"" + referenceFileName + "\" does not end in \".txt\"");
}

void checkCardsRead(const std::string& fileName, std::string_view scrambledFile, bool complete,
                    const std::string& reason) {
  CHECK_OR_EXIT(!isEmpty(scrambledFile), "cannot read cards from \"" + fileName + "\": " +
                                             (complete ? std::string("the file is empty") : reason));
  CHECK_OR_EXIT(complete, "cannot read cards from \"" + fileName + "\": " + reason);
}

bool restoreCards::restore() {
  // Before anything is written, the lock's messages included. Standard error
  // into an input would take even the message: the run stops without one
  // rather than write it there.
  const std::vector<std::string> inputs = {fileName, referenceFileName};
  if (!inputBehind(STDERR_FILENO, inputs).empty()) std::exit(1);
  const std::string reportInto = inputBehind(STDOUT_FILENO, inputs);
  CHECK_OR_EXIT(reportInto.empty(), "standard output is the same file as \"" + reportInto +
                                        "\", an input, which the report would be written into");
  // Held from the first read to the last write, so that two runs in one
  // directory cannot mix their files.
  const DirectoryLock lock;
  readScrambled();
  readReference();
  restoreIndividualCards();
  std::vector<OutputTarget> outputs;
  for (const char* name : {"repairedCards.txt", "scrambledList.txt"}) outputs.push_back(resolveOutput(name));
  const std::vector<std::string> refusals = outputClashes(outputs, inputs);
  // The lines are made as they are written, from the cards' bytes: no card
  // exists twice.
  writeListToFile(
      repairedCards.size(),
      [this](std::size_t i, std::string& out) {
        cardList.appendListLine(repairedCards[i].card, referenceList[repairedCards[i].reference], out);
      },
      std::move(outputs[0]), refusals[0]);
  writeListToFile(
      cardList.size(), [this](std::size_t i, std::string& out) { cardList.appendListLine(i, out); },
      std::move(outputs[1]), refusals[1]);
  printRepairStats();
  return troubleFree;
}

void restoreCards::readScrambled() {
  std::string scrambledFile;  // the file's bytes
  std::string reason;
  const bool complete = readRegularFile(fileName, scrambledFile, reason);
  checkCardsRead(fileName, scrambledFile, complete, reason);
  progress.enter(Progress::Phase::READING);
  progress.say(inputWarning(scrambledFile, fileName, ListFile::CARDS));

  cardList = CardList(std::move(scrambledFile));
  totalCardsAmount = static_cast<int>(cardList.size());
}

void restoreCards::readReference() {
  std::string content;
  std::string reason;
  // After a failed read the names read before it are kept.
  if (!readRegularFile(referenceFileName, content, reason)) {
    reportTrouble("cannot read reference names from \"" + referenceFileName + "\": " + reason);
  }
  progress.say(inputWarning(content, referenceFileName, ListFile::NAMES));
  referenceList.reserve(countLines(content), content.size());
  forEachLine(content, [this](std::string_view line) { referenceList.push_back(line); });
}

void restoreCards::restoreIndividualCards() {
  NameMatcher matcher(referenceList, L_TOLERANCE);
  std::string line;  // reused: one allocation for all report lines
  progress.enter(Progress::Phase::MATCHING, cardList.size());
  // Room for every card's repair at once: only the pages written are taken,
  // where growing by doubling would copy the repairs and take up to twice
  // their memory meanwhile (3,000,000 cards: 25 MB less at the peak).
  repairedCards.reserve(cardList.size());
  // The names point into cardList, which stays unchanged meanwhile.
  matcher.answerInOrder(
      cardList.size(), [this](std::size_t i) { return cardList.name(i); },
      [this, &line](std::size_t i, std::int64_t position) {
        progress.answered(i + 1);
        if (position < 0) return;
        const std::string_view str = referenceList[static_cast<std::size_t>(position)];
        const std::string_view prefix = "Repaired card: ";
        // Made room for at once, the old buffer let go first: appending, or
        // a reserve (which may double), would hold a long name's line twice
        // over while the matcher holds its masks.
        const std::size_t size = prefix.size() + str.size() + 1;
        if (line.capacity() < size) {
          std::string().swap(line);
          line.reserve(size);
        }
        line.assign(prefix).append(str).append(1, '\n');
        printReportLine(line);
        ++repairedCardsAmount;
        repairedCards.push_back(Repair{i, static_cast<std::size_t>(position)});
      });
}

template <typename AppendLine>
void restoreCards::writeListToFile(std::size_t count, const AppendLine& appendLine, OutputTarget destination,
                                   const std::string& refusal) {
  progress.enter(Progress::Phase::WRITING);
  const std::string destinationFileName = destination.path;
  if (!refusal.empty()) {
    reportTrouble("cannot write \"" + destinationFileName + "\": " + refusal);
    return;
  }
  OutputFile file(std::move(destination));
  // Lines are gathered into large blocks: one write per card costs more than
  // the copying.
  std::string block;
  const std::size_t blockSize = 1 << 16;
  block.reserve(blockSize * 2);
  bool written = file.isOpen();
  if (written && file.writesInPlace()) {
    // The lines are made twice here, once to learn their size: only a file
    // that cannot be replaced pays for it.
    std::uint64_t size = 0;
    for (std::size_t card = 0; card < count; ++card) {
      appendLine(card, block);
      size += block.size() + 1;
      block.clear();
    }
    written = file.reserve(size);
  }
  for (std::size_t card = 0; written && card < count; ++card) {
    appendLine(card, block);
    block += '\n';
    if (block.size() >= blockSize) {
      written = file.write(block);
      block.clear();
    }
  }
  if (!(written && file.write(block) && file.close())) {
    reportTrouble("cannot write \"" + destinationFileName + "\": " + file.reason());
  }
}

void restoreCards::printRepairStats() {
  printReportLine("scrambled cards: " + std::to_string(totalCardsAmount) + "\n");
  printReportLine("repaired cards: " + std::to_string(repairedCardsAmount) + "\n");
}

void restoreCards::printReportLine(const std::string& line) {
  if (reportLost) return;
  std::string reason;
  if (!writeAll(STDOUT_FILENO, line, reason)) {
    reportLost = true;
    reportTrouble("cannot write the report to standard output: " + reason);
  }
}

void restoreCards::reportTrouble(const std::string& message) {
  progress.say("restore-cards: " + message + "\n");
  troubleFree = false;
}
