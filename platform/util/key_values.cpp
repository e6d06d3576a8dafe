// Numbers keyed into a pop-up field (the administration utilities' evaluator): each
// comma- or blank-separated word is an arithmetic expression of numbers, the four
// operators, unary signs and parentheses. Nothing else is read: a name, a variable or
// any other character makes the text no number at all, so a keyed text can never
// reach a file, a command or a user variable.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqut.h"

namespace {

class Parser {
 public:
  explicit Parser(const std::string& t) : t_(t) {}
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
