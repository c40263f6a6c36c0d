// The straightforward matcher the tool is measured against, standalone: run
// in a directory holding "scrambled.txt" and "reference.txt", it does the
// tool's whole job the plain way and prints and writes exactly what the tool
// does. Every card is compared with every reference name, in file order, until
// one passes, with a full (n+1) x (m+1) matrix per pair, strings passed by
// value as copies.
//
// With --two-row the same walk keeps only two rows of the matrix, for names
// so long (20 kB and more) that the full matrix cannot be allocated.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const float L_TOLERANCE = 0.2675f;

struct Card {
  std::string fields[5];  // name, mana, cmc, type, count
};

int fullMatrixDistance(std::string zeile, std::string spalte) {
  const std::size_t columns = spalte.size() + 1;
  std::vector<int> M((zeile.size() + 1) * columns, 0);
  for (std::size_t SPALTE = 0; SPALTE < columns; ++SPALTE) M[SPALTE] = static_cast<int>(SPALTE);
  for (std::size_t ZEILE = 0; ZEILE <= zeile.size(); ++ZEILE) M[ZEILE * columns] = static_cast<int>(ZEILE);
  for (std::size_t ZEILE = 1; ZEILE <= zeile.size(); ++ZEILE) {
    for (std::size_t SPALTE = 1; SPALTE < columns; ++SPALTE) {
      int cost = zeile[ZEILE - 1] == spalte[SPALTE - 1] ? 0 : 1;
      int rep = M[(ZEILE - 1) * columns + SPALTE - 1] + cost;
      int ins = M[ZEILE * columns + SPALTE - 1] + 1;
      int del = M[(ZEILE - 1) * columns + SPALTE] + 1;
      M[ZEILE * columns + SPALTE] = std::min({rep, ins, del});
    }
  }
  return M.back();
}

int twoRowDistance(std::string zeile, std::string spalte) {
  std::vector<int> above(spalte.size() + 1), row(spalte.size() + 1);
  for (std::size_t SPALTE = 0; SPALTE <= spalte.size(); ++SPALTE) above[SPALTE] = static_cast<int>(SPALTE);
  for (std::size_t ZEILE = 1; ZEILE <= zeile.size(); ++ZEILE) {
    row[0] = static_cast<int>(ZEILE);
    for (std::size_t SPALTE = 1; SPALTE <= spalte.size(); ++SPALTE) {
      int cost = zeile[ZEILE - 1] == spalte[SPALTE - 1] ? 0 : 1;
      row[SPALTE] = std::min({above[SPALTE - 1] + cost, row[SPALTE - 1] + 1, above[SPALTE] + 1});
    }
    std::swap(above, row);
  }
  return above[spalte.size()];
}

// Bytes up to the first zero byte, split into the runs of bytes other than
// "|"; the first five runs fill the fields in order.
Card splitCardLine(const std::string& line) {
  Card card;
  const std::string counted = line.substr(0, line.find('\0'));
  std::size_t field = 0, pos = 0;
  while (field < 5 && (pos = counted.find_first_not_of('|', pos)) != std::string::npos) {
    std::size_t end = std::min(counted.find('|', pos), counted.size());
    card.fields[field++] = counted.substr(pos, end - pos);
    pos = end;
  }
  return card;
}

void printLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void writeList(const std::vector<Card>& cards, const char* destination) {
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  for (const Card& c : cards) {
    out << c.fields[0] << '|' << c.fields[1] << '|' << c.fields[2] << '|' << c.fields[3] << '|' << c.fields[4]
        << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool twoRows = argc > 1 && std::string(argv[1]) == "--two-row";
  int (*distance)(std::string, std::string) = twoRows ? twoRowDistance : fullMatrixDistance;

  std::ifstream scrambledFile("scrambled.txt", std::ios::binary);
  if (scrambledFile.peek() == std::ifstream::traits_type::eof()) {
    std::fputs("bench-baseline: no cards in scrambled.txt\n", stderr);
    return 1;
  }
  std::vector<Card> cardList;
  for (std::string line; std::getline(scrambledFile, line);) cardList.push_back(splitCardLine(line));
  std::ifstream referenceFile("reference.txt", std::ios::binary);
  std::vector<std::string> referenceList;
  for (std::string line; std::getline(referenceFile, line);) referenceList.push_back(line);

  std::vector<Card> repairedCards;
  for (Card card : cardList) {
    const float threshold = static_cast<float>(static_cast<float>(card.fields[0].size()) * L_TOLERANCE);
    for (std::string str : referenceList) {
      if (static_cast<float>(distance(card.fields[0], str)) < threshold) {
        printLine("Repaired card: " + str + "\n");
        card.fields[0] = str;
        repairedCards.push_back(card);
        break;
      }
    }
  }
  writeList(repairedCards, "repairedCards.txt");
  writeList(cardList, "scrambledList.txt");
  printLine("scrambled cards: " + std::to_string(cardList.size()) + "\n");
  printLine("repaired cards: " + std::to_string(repairedCards.size()) + "\n");
  return 0;
}
