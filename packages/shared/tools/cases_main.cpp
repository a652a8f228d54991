// Native case-table runner: quandel_cases FILE... prints one line per failing case and ends with
// "N passed, M failed"; the exit code is 1 when any case failed.
#include <fstream>
#include <iostream>
#include <string>

#include "case_compare.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "Aufruf: quandel_cases DATEI...\n";
    return 2;
  }
  long passed = 0, failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::cout << argv[i] << ": Datei nicht lesbar\n";
      ++failed;
      continue;
    }
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      if (auto failure = quandel::cases::runCaseLine(line)) {
        std::cout << argv[i] << ":" << number << ": " << *failure << "\n";
        ++failed;
      } else {
        ++passed;
      }
    }
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}
