// Shapely (python3-shapely) as the oracle of the analysis and fence tests: a test writes
// its cases as text, a small python3 script reads them and prints its answers, one line
// a case, and the test reads them back. A test skips where python3 has no Shapely.
#ifndef KQ_TESTS_KQFK2_SHAPELY_ORACLE_H
#define KQ_TESTS_KQFK2_SHAPELY_ORACLE_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"

namespace kqtest {

inline bool have_shapely() {
  int status = 0;
  run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &status);
  return status == 0;
}

// Runs script (python source) with the case file as its one argument; the numbers it
// printed, one vector a line. Empty, with *ok false, when the script failed (its output
// in *error).
inline std::vector<std::vector<double>> shapely_answers(const std::string& script, const std::string& cases,
                                                        bool* ok, std::string* error = nullptr) {
  *ok = false;
  char tmpl[] = "/tmp/kq_shapely_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return {};
  const std::string dir = tmpl;
  std::ofstream(dir + "/cases.txt") << cases;
  std::ofstream(dir + "/oracle.py") << script;
  int status = 0;
  const std::string out = run_command("/usr/bin/python3 " + dir + "/oracle.py " + dir + "/cases.txt", &status);
  std::filesystem::remove_all(dir);
  if (status != 0) {
    if (error != nullptr) *error = out;
    return {};
  }
  std::vector<std::vector<double>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    rows.push_back(row);
  }
  *ok = true;
  return rows;
}

}  // namespace kqtest

#endif
