#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/Expression.h"

namespace ramiflor {
namespace {

const std::vector<std::string> kParameters{"x", "y"};
const std::map<std::string, double> kConstants{{"R", 1.456}, {"x2", 7}};

// Values worked out by hand, trigonometry in degrees.
TEST(Expression, ValuesAsTheBookWritesThem) {
  const struct {
    const char* text;
    double x, y;
    double value;
  } cases[] = {
      {"1+2*3", 0, 0, 7},
      {"(1+2)*3", 0, 0, 9},
      {"2^3^2", 0, 0, 512},
      {"-2^2", 0, 0, -4},
      {"x*0.5", 3, 0, 1.5},
      {"x - -1", 3, 0, 4},
      {"10/4", 0, 0, 2.5},
      {"x > 1 && y <= 2", 2, 2, 1},
      {"x>1||y>5", 0, 1, 0},
      {"!0", 0, 0, 1},
      {"!x", 3, 0, 0},
      {"1 == 1", 0, 0, 1},
      {"1 != 1", 0, 0, 0},
      {"3 >= 3", 0, 0, 1},
      {"x < y", 1, 2, 1},
      {"sqrt(16)", 0, 0, 4},
      {"sin(30)", 0, 0, 0.5},
      {"cos(60)", 0, 0, 0.5},
      {"tan(45)", 0, 0, 1},
      {"atan(1)", 0, 0, 45},
      {"min(3, x)", 1, 0, 1},
      {"max(3,x)", 1, 0, 3},
      {"floor(-1.5)", 0, 0, -2},
      {"ceil(1.2)", 0, 0, 2},
      {"abs(-3)", 0, 0, 3},
      {"exp(0)", 0, 0, 1},
      {"log(1)", 0, 0, 0},
      {"2e3", 0, 0, 2000},
      {".5", 0, 0, 0.5},
      {"R*2", 0, 0, 2.912},
      {"x2 + x", 1, 0, 8},
      {" ( x + y ) / 2 ", 3, 5, 4},
      {"sqrt(x^2+y^2)", 3, 4, 5},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto e = TExpression::Compile(c.text, kParameters, kConstants, error);
    ASSERT_TRUE(e.has_value()) << c.text << ": " << error;
    const double arguments[] = {c.x, c.y};
    bool divisionByZero = false;
    EXPECT_NEAR(e->Evaluate(arguments, divisionByZero), c.value, 1e-12) << c.text;
    EXPECT_FALSE(divisionByZero) << c.text;
  }
}

TEST(Expression, FaultsSayWhat) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"z+1", "unknown name \"z\""},         {"1+", "the expression ends too early"},
      {"(1+2", "a \")\" is missing"},        {"foo(1)", "unknown function \"foo\""},
      {"min(1)", "\"min\" takes 2 numbers"}, {"sqrt(1,2)", "\"sqrt\" takes 1 numbers"},
      {"1 2", "syntax error at \"2\""},      {"", "the expression ends too early"},
      {"1..2", "\"1..2\" is no number"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(TExpression::Compile(c.text, kParameters, kConstants, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Expression, DivisionByZeroIsReported) {
  std::string error;
  const auto e = TExpression::Compile("1 + 1/x", kParameters, kConstants, error);
  ASSERT_TRUE(e.has_value());
  const double zero[] = {0, 0}, two[] = {2, 0};
  bool divisionByZero = false;
  e->Evaluate(two, divisionByZero);
  EXPECT_FALSE(divisionByZero);
  e->Evaluate(zero, divisionByZero);
  EXPECT_TRUE(divisionByZero);
}

}  // namespace
}  // namespace ramiflor
