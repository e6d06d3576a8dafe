// Numbers keyed into a pop-up field (the administration utilities' evaluator): each
// comma- or blank-separated word is an arithmetic expression of numbers, the four
// operators, unary signs and parentheses. Nothing else is read: a name, a variable or
// any other character makes the text no number at all, so a keyed text can never
// reach a file, a command or a user variable.
//
// The user-variable store (C_adm_varadd, varget, reval, varini) evaluates its
// expressions with the same parser, which then also reads the names of stored
// variables (a letter first, then letters, digits and '_', at most 6 bytes, matched
// upper-cased) as their values. A text variable (quoted name) has no value to give.
// Evaluation is pure arithmetic: no file, command or other service is reached.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kq/kqut.h"
#include "kq/kqut_analysis.h"

namespace {

// A name's value, false when no numeric variable of that name is stored.
using NameValue = bool (*)(const std::string& name, double& value);

class Parser {
 public:
  explicit Parser(const std::string& t, NameValue names = nullptr) : t_(t), names_(names) {}
  // One expression that takes the whole text (leading and trailing blanks allowed).
  bool one(double& v) {
    skip();
    if (!expr(v, 0)) return false;
    skip();
    return i_ >= t_.size();
  }
  // The expressions of the text, false when any of them is malformed.
  bool all(std::vector<double>& out) {
    skip();
    while (i_ < t_.size()) {
      double v = 0;
      if (!expr(v, 0) || !std::isfinite(v)) return false;
      out.push_back(v);
      skip();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        skip();
        if (i_ >= t_.size()) return false;  // a trailing comma names no number
      }
    }
    return true;
  }

 private:
  void blanks() {
    while (i_ < t_.size() && t_[i_] == ' ') ++i_;
  }
  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  // A blank ends an expression unless an operator follows it ("1 + 2" is one number,
  // "1 2" two).
  bool op_next(char& op) {
    size_t j = i_;
    while (j < t_.size() && t_[j] == ' ') ++j;
    if (j < t_.size() && (t_[j] == '+' || t_[j] == '-' || t_[j] == '*' || t_[j] == '/')) {
      // "1 -2" is two numbers: a sign glued to a number after a blank starts a new one
      if (j > i_ && (t_[j] == '+' || t_[j] == '-') && j + 1 < t_.size() && t_[j + 1] != ' ') return false;
      op = t_[j];
      i_ = j + 1;
      return true;
    }
    return false;
  }
  bool expr(double& v, int depth) {
    if (depth > 64 || !term(v, depth)) return false;
    char op;
    while (peek_add(op)) {
      double r = 0;
      if (!term(r, depth)) return false;
      v = op == '+' ? v + r : v - r;
    }
    return true;
  }
  bool peek_add(char& op) {
    const size_t save = i_;
    if (op_next(op) && (op == '+' || op == '-')) return true;
    i_ = save;
    return false;
  }
  bool peek_mul(char& op) {
    const size_t save = i_;
    if (op_next(op) && (op == '*' || op == '/')) return true;
    i_ = save;
    return false;
  }
  bool term(double& v, int depth) {
    if (!factor(v, depth)) return false;
    char op;
    while (peek_mul(op)) {
      double r = 0;
      if (!factor(r, depth)) return false;
      if (op == '/' && r == 0) return false;
      v = op == '*' ? v * r : v / r;
    }
    return true;
  }
  bool factor(double& v, int depth) {
    if (depth > 64) return false;  // signs and parentheses nest at most 64 deep
    blanks();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '+' || c == '-') {
      ++i_;
      if (!factor(v, depth + 1)) return false;
      if (c == '-') v = -v;
      return true;
    }
    if (c == '(') {
      ++i_;
      if (!expr(v, depth + 1)) return false;
      blanks();
      if (i_ >= t_.size() || t_[i_] != ')') return false;
      ++i_;
      return true;
    }
    if (names_ != nullptr && std::isalpha(static_cast<unsigned char>(c))) {
      const size_t start = i_;
      while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '_')) ++i_;
      std::string name = t_.substr(start, i_ - start);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (!names_(name, v)) return false;
      return i_ >= t_.size() || std::string(" \t,)+-*/").find(t_[i_]) != std::string::npos;
    }
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    const size_t start = i_;
    while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.')) ++i_;
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      size_t j = i_ + 1;
      if (j < t_.size() && (t_[j] == '+' || t_[j] == '-')) ++j;
      if (j < t_.size() && std::isdigit(static_cast<unsigned char>(t_[j]))) {
        i_ = j;
        while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
      }
    }
    const std::string word = t_.substr(start, i_ - start);
    char* end = nullptr;
    v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    // a number must be followed by an operator, a blank, a comma, ')' or the end
    return i_ >= t_.size() || std::string(" \t,)+-*/").find(t_[i_]) != std::string::npos;
  }

  const std::string& t_;
  NameValue names_;
  size_t i_ = 0;
};

}  // namespace

KQ_EXPORT int32_t C_adm_varary(const char* text, int32_t n, double* values) {
  if (text == nullptr) return 0;
  try {
    const std::string t(text, ::strnlen(text, 4096));
    std::vector<double> v;
    if (!Parser(t).all(v)) return 0;
    for (size_t i = 0; values != nullptr && i < v.size() && static_cast<int32_t>(i) < n; ++i) values[i] = v[i];
    return static_cast<int32_t>(v.size());
  } catch (...) {
    return 0;
  }
}

// ---- the user-variable store ----

namespace {

struct Variable {
  std::string name, expression, comment;
  double value = 0;
};

// The variables by index, and each name's index (reading a file of n definitions, each
// looked up once, stays linear in n).
struct Store {
  std::vector<Variable> all;
  std::unordered_map<std::string, size_t> index;
};

Store& store() {
  static Store s;
  return s;
}

bool stored_value(const std::string& name, double& value) {
  const Store& s = store();
  auto it = s.index.find(name);
  if (it == s.index.end() || name[0] == '"') return false;
  value = s.all[it->second].value;
  return true;
}

void copy_out(char* out, const std::string& s, size_t room) {
  if (out == nullptr) return;
  const size_t n = std::min(s.size(), room - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

constexpr size_t kNameMax = 6, kTextMax = 30;

}  // namespace

KQ_EXPORT int32_t C_adm_varadd(const char* name, const char* expression, const char* comment, double value) {
  if (name == nullptr) return -1;
  try {
    const std::string n(name, ::strnlen(name, kNameMax + 1));
    if (n.empty() || n.size() > kNameMax) return -1;
    Variable v{n, expression ? std::string(expression, ::strnlen(expression, kTextMax)) : std::string(),
               comment ? std::string(comment, ::strnlen(comment, kTextMax)) : std::string(),
               std::isfinite(value) ? value : 0.0};
    Store& s = store();
    auto it = s.index.find(n);
    if (it != s.index.end()) {
      s.all[it->second] = v;
      return static_cast<int32_t>(it->second);
    }
    if (s.all.size() >= KQ_ADM_VAR_MAX) return -1;
    s.all.push_back(v);
    s.index.emplace(n, s.all.size() - 1);
    return static_cast<int32_t>(s.all.size() - 1);
  } catch (...) {
    return -1;
  }
}

KQ_EXPORT int32_t C_adm_varget(int32_t index, char* name, char* expression, double* value, char* comment) {
  const auto& all = store().all;
  if (index < 0 || static_cast<size_t>(index) >= all.size()) return 1;
  const Variable& v = all[static_cast<size_t>(index)];
  copy_out(name, v.name, kNameMax + 1);
  copy_out(expression, v.expression, kTextMax + 1);
  copy_out(comment, v.comment, kTextMax + 1);
  if (value) *value = v.value;
  return 0;
}

KQ_EXPORT int32_t C_adm_reval(const char* expression, double* value) {
  if (value) *value = 0;
  if (expression == nullptr) return 1;
  try {
    const std::string t(expression, ::strnlen(expression, 4096));
    double v = 0;
    Parser p(t, stored_value);
    if (!p.one(v)) return 1;
    if (!std::isfinite(v)) return 2;
    if (value) *value = v;
    return 0;
  } catch (...) {
    return 1;
  }
}

KQ_EXPORT void C_adm_varini(void) {
  store().all.clear();
  store().index.clear();
}

KQ_EXPORT int32_t kq_adm_varfind(const char* name) {
  if (name == nullptr) return -1;
  try {
    const Store& s = store();
    auto it = s.index.find(std::string(name, ::strnlen(name, kNameMax + 1)));
    return it == s.index.end() ? -1 : static_cast<int32_t>(it->second);
  } catch (...) {
    return -1;
  }
}
