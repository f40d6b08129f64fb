// ERRORS.md against the built functions: every example in it is called as written and
// must raise exactly the identifier and message the table shows, or return outputs of
// exactly the sizes shown; every built function has its section. So the table and the
// code cannot drift apart.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace {

// One example row, with backticks and quotes already stripped. The start of outcome picks the
// check: "returns" compares output sizes, anything else is taken as the error identifier to
// expect.
struct Row {
  std::string function;  // section it stands in
  std::string what;
  std::string example;
  std::string outcome;  // "name:reason" or "returns 2x1, 2x1"
  std::string message;
  int line = 0;
};

// Blank input must be caught before substr, which throws when its start is npos.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Strips one outer pair only. The length test keeps a lone quote character from counting as both
// the opening and the closing one.
std::string unquote(const std::string& s, char open, char close) {
  if (s.size() >= 2 && s.front() == open && s.back() == close) return s.substr(1, s.size() - 2);
  return s;
}

// Collects the usable rows in document order and adds every "## " heading to sections, even one
// with no rows under it, because the section test needs the headings alone.
std::vector<Row> read_doc(std::set<std::string>& sections) {
  std::ifstream in(ERRORS_DOC);
  if (!in) throw std::runtime_error("cannot read " ERRORS_DOC);
  std::vector<Row> rows;
  std::string line, section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("## ", 0) == 0) {
      section = trim(line.substr(3));
      sections.insert(section);
      continue;
    }
    // Table header and separator lines carry no backtick, so they drop out here, as does
    // everything before the first section.
    if (section.empty() || line.rfind("| ", 0) != 0 || line.find('`') == std::string::npos)
      continue;
    std::vector<std::string> cells;
    std::string cell;
    // Dropping the leading bar makes cells[0] the first column. Every bar splits, so a cell's own
    // text cannot contain one.
    std::istringstream s(line.substr(1));
    while (std::getline(s, cell, '|')) cells.push_back(trim(cell));
    if (cells.size() < 4 || cells[1].empty() || cells[1][0] != '`') continue;
    Row r;
    r.function = section;
    r.what = cells[0];
    r.example = unquote(cells[1], '`', '`');
    r.outcome = unquote(cells[2], '`', '`');
    r.message = unquote(cells[3], '"', '"');
    r.line = number;
    rows.push_back(r);
  }
  return rows;
}

// The example notation: a call whose arguments are numbers, matrix literals and a few
// constructors, each made into a test-host array.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}

  // The call, with an optional "[x, y, z] = " in front giving the number of outputs.
  std::string call(std::vector<th::Array>& args) {
    skip();
    if (peek() == '[') {
      ++i_;
      // The first name counts as one and each comma adds another, so "[x, y, z] =" gives 3.
      outputs_ = 1;
      word();
      for (skip(); peek() == ','; skip()) {
        ++i_;
        word();
        ++outputs_;
      }
      expect(']');
      expect('=');
    }
    const std::string name = word();
    expect('(');
    skip();
    if (peek() != ')') {
      for (;;) {
        args.push_back(value());
        skip();
        if (peek() == ')') break;
        expect(',');
      }
    }
    expect(')');
    skip();
    if (i_ != s_.size()) fail("trailing text");
    return name;
  }
  // The outputs the example asks for; 0 when it names none.
  int outputs() const { return outputs_; }

 private:
  // v holds m * n values. The default 0-by-0 state is what the literal [] yields.
  struct Matrix {
    std::size_t m = 0, n = 0;
    std::vector<double> v;  // column-major
  };

  // The reported column is the cursor's offset, counted from 0.
  [[noreturn]] void fail(const std::string& why) const {
    throw std::runtime_error("example '" + s_ + "': " + why + " at column " + std::to_string(i_));
  }
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  // The end of the text reads as '\0', which matches no token, so callers can test the next
  // character without a bounds check.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  void expect(char c) {
    skip();
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++i_;
  }
  std::string word() {
    skip();
    const std::size_t b = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    if (b == i_) fail("expected a name");
    return s_.substr(b, i_ - b);
  }
  // The sign is taken off first so that -Inf and -NaN reach the named constants as well.
  double number() {
    skip();
    bool negative = false;
    if (peek() == '-') {
      negative = true;
      ++i_;
    }
    double v;
    if (std::isalpha(static_cast<unsigned char>(peek()))) {
      const std::string w = word();
      if (w == "NaN") v = NAN;
      else if (w == "Inf") v = INFINITY;
      else fail("unknown constant " + w);
    } else {
      std::size_t used = 0;
      // stod reads the longest numeric prefix and used moves the cursor past it: "1e-3, 2" gives
      // 0.001 and advances 4 characters. It throws by itself when no number is there.
      v = std::stod(s_.substr(i_), &used);
      i_ += used;
    }
    return negative ? -v : v;
  }
  std::size_t dim() {
    const double d = number();
    // Written as !(d >= 0) so that NaN is refused along with negatives; the floor comparison
    // refuses fractions such as 2.5.
    if (!(d >= 0) || d != std::floor(d)) fail("bad dimension");
    return static_cast<std::size_t>(d);
  }
  // [a b; c d], [] or a plain number.
  Matrix matrix() {
    skip();
    Matrix r;
    if (peek() != '[') {
      r.m = r.n = 1;
      r.v = {number()};
      return r;
    }
    ++i_;
    // One row is open from the start, so elements before the first semicolon have a place to go.
    std::vector<std::vector<double>> rows(1);
    for (;;) {
      skip();
      const char c = peek();
      if (c == ']') break;
      if (c == ';') {
        ++i_;
        rows.emplace_back();
      } else if (c == ',') {
        ++i_;
      } else {
        // An unclosed bracket ends here too: at the end of the text stod finds no number and
        // throws, so the loop cannot run forever.
        rows.back().push_back(number());
      }
    }
    ++i_;
    // Without this return, [] would come out as 1-by-0 instead of 0-by-0.
    if (rows.size() == 1 && rows[0].empty()) return r;
    r.m = rows.size();
    r.n = rows[0].size();
    for (const auto& row : rows)
      if (row.size() != r.n) fail("ragged matrix");
    // Rows were read across, but the array is stored by columns: [1 2; 3 4] becomes 1, 3, 2, 4.
    for (std::size_t j = 0; j < r.n; ++j)
      for (std::size_t i = 0; i < r.m; ++i) r.v.push_back(rows[i][j]);
    return r;
  }
  th::Array value() {
    skip();
    // Text runs to the next single quote; there is no escape for a quote inside it.
    if (peek() == '\'') {
      const std::size_t e = s_.find('\'', i_ + 1);
      if (e == std::string::npos) fail("open quote");
      const std::string text = s_.substr(i_ + 1, e - i_ - 1);
      i_ = e + 1;
      return th::text(text);
    }
    // NaN and Inf begin with a letter like a constructor name, so they must be recognised before
    // word() takes them for one.
    if (!std::isalpha(static_cast<unsigned char>(peek())) || s_.compare(i_, 3, "NaN") == 0 ||
        s_.compare(i_, 3, "Inf") == 0) {
      const Matrix x = matrix();
      return th::real(x.m, x.n, x.v);
    }
    const std::string f = word();
    expect('(');
    th::Array r;
    if (f == "zeros" || f == "sparse") {
      const std::size_t m = dim();
      expect(',');
      const std::size_t n = dim();
      r = f == "zeros" ? th::real(m, n, std::vector<double>(m * n, 0.0)) : th::sparse(m, n, 0);
    } else if (f == "complex") {
      const Matrix re = matrix();
      expect(',');
      const Matrix im = matrix();
      if (re.m != im.m || re.n != im.n) fail("complex parts differ in size");
      r = th::complex(re.m, re.n, re.v, im.v);
    } else {
      static const std::map<std::string, int> classes = {
          {"single", th::Single}, {"int32", th::Int32}, {"logical", th::Logical},
          {"uint8", th::Uint8}};
      const auto c = classes.find(f);
      if (c == classes.end()) fail("unknown constructor " + f);
      const Matrix x = matrix();
      // Only the literal's size is passed on, so single([1 2 3]) asks for a 1-by-3 array of that
      // class and the numbers themselves are dropped.
      r = th::of_class(c->second, x.m, x.n);
    }
    expect(')');
    return r;
  }

  std::string s_;
  std::size_t i_ = 0;
  int outputs_ = 0;
};

// "returns 2x1, 0x1" as a list of (rows, cols).
std::vector<std::pair<std::size_t, std::size_t>> sizes(const std::string& outcome) {
  std::vector<std::pair<std::size_t, std::size_t>> r;
  // A bare "returns" leaves an empty list, and the example is then called with zero outputs.
  std::istringstream s(outcome.substr(std::string("returns").size()));
  std::string item;
  while (std::getline(s, item, ',')) {
    const std::string t = trim(item);
    const auto x = t.find('x');
    if (x == std::string::npos) throw std::runtime_error("bad size '" + t + "'");
    r.emplace_back(std::stoull(t.substr(0, x)), std::stoull(t.substr(x + 1)));
  }
  return r;
}

// Splits the comma-separated DELIVERABLES; empty entries are skipped, so a stray comma adds no
// nameless function.
std::set<std::string> built() {
  std::set<std::string> r;
  std::istringstream s(DELIVERABLES);
  std::string name;
  while (std::getline(s, name, ','))
    if (!name.empty()) r.insert(name);
  return r;
}

TEST(ErrorTable, EveryBuiltFunctionHasItsSection) {
  std::set<std::string> sections;
  read_doc(sections);
  for (const std::string& name : built())
    EXPECT_EQ(sections.count(name), 1u) << "ERRORS.md has no section for " << name;
}

// The table of reasons in docs/errors.md lists every reason that ERRORS.md shows a
// function raising, so a user reading either meets the same errors.
TEST(ErrorTable, ReasonsPageListsEveryReason) {
  std::set<std::string> sections;
  const std::vector<Row> rows = read_doc(sections);
  std::ifstream in(REASONS_DOC);
  ASSERT_TRUE(in) << "cannot read " REASONS_DOC;
  std::set<std::string> listed;
  std::string line;
  bool in_errors = false;
  while (std::getline(in, line)) {
    // A heading of any level switches the state, so a subheading inside "Errors" ends the part
    // that is read.
    if (line.rfind("#", 0) == 0)
      in_errors = trim(line.substr(line.find_first_not_of('#'))) == "Errors";
    if (in_errors && line.rfind("| `", 0) == 0)
      listed.insert(line.substr(3, line.find('`', 3) - 3));
  }
  for (const Row& row : rows) {
    if (row.outcome.rfind("returns", 0) == 0) continue;
    // Keeps what follows the first colon. With no colon, npos + 1 wraps to 0 and the whole outcome
    // is looked up.
    const std::string reason = row.outcome.substr(row.outcome.find(':') + 1);
    EXPECT_EQ(listed.count(reason), 1u)
        << "docs/errors.md's table lacks " << reason << " (ERRORS.md line " << row.line << ")";
  }
}

TEST(ErrorTable, EveryExampleDoesWhatTheTableSays) {
  std::set<std::string> sections;
  const std::vector<Row> rows = read_doc(sections);
  // An empty table would otherwise pass without running a single example.
  ASSERT_FALSE(rows.empty());
  const std::set<std::string> have = built();
  // Each function is loaded at its first example and reused for its later rows.
  std::map<std::string, std::unique_ptr<th::Mex>> loaded;
  for (const Row& row : rows) {
    SCOPED_TRACE("ERRORS.md line " + std::to_string(row.line) + ": " + row.what);
    // The reverse of the section test: a documented function must also be built.
    ASSERT_EQ(have.count(row.function), 1u) << "section for a function that is not built";
    std::vector<th::Array> args;
    Parser parser(row.example);
    const std::string name = parser.call(args);
    ASSERT_EQ(name, row.function) << "example calls another function";
    auto& mex = loaded[name];
    if (!mex) mex = std::make_unique<th::Mex>(name);
    // These are plain pointers taken from args, so args must stay alive and unchanged until the
    // call is over.
    std::vector<const mxArray*> handles;
    for (const th::Array& a : args) handles.push_back(a.get());

    if (row.outcome.rfind("returns", 0) == 0) {
      const auto want = sizes(row.outcome);
      // The number of outputs requested comes from the sizes listed, not from the example's
      // bracket: "returns 2x1, 2x1" asks for two.
      const th::Result r = mex->call(handles, static_cast<int>(want.size()));
      ASSERT_TRUE(r.clean()) << th::describe(r);
      for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_TRUE(r.out[k]) << "output " << k + 1 << " not filled";
        EXPECT_EQ(r.out[k].rows(), want[k].first) << "output " << k + 1;
        EXPECT_EQ(r.out[k].cols(), want[k].second) << "output " << k + 1;
      }
    } else {
      ASSERT_EQ(row.outcome.rfind(name + ":", 0), 0u) << "identifier " << row.outcome;
      // Here the bracket decides, so an example can provoke an error by the number of outputs it
      // requests; without one, a single output is requested.
      const th::Result r = mex->call(handles, parser.outputs() > 0 ? parser.outputs() : 1);
      EXPECT_TRUE(r.raised(row.outcome)) << th::describe(r);
      EXPECT_EQ(r.message, row.message);
      EXPECT_TRUE(r.args_intact);
    }
  }
}

}  // namespace
