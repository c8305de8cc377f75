// Values: the conversion tables, arrays and their dimensions, Find, and the stream forms.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "common/error.h"
#include "expr/conversions.h"
#include "expr/param.h"
#include "expr/param_var.h"
#include "expr_bytes.h"

namespace mira {
namespace {

// Up to 15 significant digits, rounded, so 2/3 ends in 7. The exponent form starts at 1E15 and
// below 0.00001, written with a capital E, no plus sign and no leading zeros.
TEST(FloatToText, GeneralFormWithFifteenDigits) {
  struct Case {
    long double x;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5L, "-2.5"},
      {100, "100"},
      {123.456L, "123.456"},
      {0.1L, "0.1"},
      {0.1, "0.1"},  // a double's 0.1 still prints as 0.1 at 15 digits
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {1e20L, "1E20"},
      {1.5e-7L, "1.5E-7"},
      {-1e-10L, "-1E-10"},
      {0.00001L, "0.00001"},
      {0.0000099L, "9.9E-6"},
      {123456789012345.0L, "123456789012345"},
      {1e14L, "100000000000000"},
      {1e15L, "1E15"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {2.9L, "2.9"},
      {-0.5L, "-0.5"},
  };
  // The failure message shows the value as a double.
  for (const Case& c : cases) EXPECT_EQ(FloatToText(c.x), c.text) << double(c.x);
}

// A "$" after an optional sign means hexadecimal, and the whole text must be the number: leading
// spaces, "0x", or trailing characters give 0. Values outside 32 bits also give 0, but "$FFFFFFFF"
// fits in 32 bits and reads as -1.
TEST(TextToInt, DecimalAndDollarHex) {
  struct Case {
    const char* text;
    int32_t v;
  } cases[] = {
      {"123", 123},          {"-5", -5},     {"+7", 7},       {"$FF", 255},        {"$ff", 255},
      {"$FFFFFFFF", -1},     {"-$10", -16},  {"$7fffffff", INT32_MAX},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", 0},     {"$100000000", 0},  // out of range: not a number
      {"12a", 0},            {"", 0},        {"$", 0},        {"-", 0},            {"1.5", 0},
      {" 1", 0},             {"0x10", 0},    {"$G", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.v) << c.text;
}

// The whole text must be a real number: "1." and ".5" are accepted, but "1e", "." and "1.5x" give
// 0.
TEST(TextToFloat, RealParseOrZero) {
  struct Case {
    const char* text;
    long double x;
  } cases[] = {
      {"1e3", 1000}, {"1E3", 1000}, {"-2.5", -2.5L}, {"1.", 1}, {".5", 0.5L}, {"1E-2", 0.01L}, {"+3", 3},
      {"abc", 0},    {"", 0},       {"1e", 0},       {".", 0},  {"1.5x", 0}, {"--1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToFloat(c.text), c.x) << c.text;
}

// Truncation keeps the low 32 bits, so 2^32 + 5 gives 5 and 2^31 gives INT32_MIN; NaN and 1e30
// give 0.
TEST(TruncToInt, TowardZeroKeepingLow32Bits) {
  EXPECT_EQ(TruncToInt(2.9L), 2);
  EXPECT_EQ(TruncToInt(-2.9L), -2);
  EXPECT_EQ(TruncToInt(4294967296.0L + 5), 5);
  EXPECT_EQ(TruncToInt(2147483648.0L), INT32_MIN);
  EXPECT_EQ(TruncToInt(NAN), 0);
  EXPECT_EQ(TruncToInt(1e30L), 0);
}

// Every kind written with every type and read back as every type.
TEST(Conversions, ReadAndWriteTables) {
  TParamInt i;
  TParamFloat f;
  TParamFlag b;
  TParamStr s;

  // Reading a real into an integer truncates toward zero.
  i.SetFloat(-2.9L);
  EXPECT_EQ(i.AsInt(), -2);
  i.SetString("$10");
  EXPECT_EQ(i.AsInt(), 16);
  i.SetBool(true);
  EXPECT_EQ(i.AsInt(), 1);
  i.SetInt(-42);
  EXPECT_EQ(i.AsString(), "-42");
  EXPECT_TRUE(i.AsBool());

  f.SetString("1e3");
  EXPECT_EQ(f.AsFloat(), 1000);
  f.SetString("abc");
  EXPECT_EQ(f.AsFloat(), 0);
  f.SetFloat(-7.75L);
  EXPECT_EQ(f.AsInt(), -7);
  EXPECT_EQ(f.AsString(), "-7.75");
  f.SetBool(true);
  EXPECT_EQ(f.AsFloat(), 1);

  // Text becomes true only as exactly "TRUE"; the lower-case word reads as false.
  b.SetString("true");
  EXPECT_FALSE(b.AsBool());
  b.SetString("TRUE");
  EXPECT_TRUE(b.AsBool());
  EXPECT_EQ(b.AsString(), "TRUE");
  // Any non-zero real stores 1, so 0.5 reads as 1.
  b.SetFloat(0.5L);
  EXPECT_EQ(b.AsInt(), 1);
  b.SetInt(0);
  EXPECT_EQ(b.AsString(), "FALSE");

  s.SetFloat(1e20L);
  EXPECT_EQ(s.AsString(), "1E20");
  s.SetBool(false);
  EXPECT_EQ(s.AsString(), "FALSE");
  s.SetInt(-3);
  EXPECT_EQ(s.AsString(), "-3");
  s.SetString("$1F");
  EXPECT_EQ(s.AsInt(), 31);
  EXPECT_EQ(s.AsFloat(), 0);  // "$" is for integers only
  s.SetString("TRUE");
  EXPECT_TRUE(s.AsBool());
}

// A flag reads back the byte it stores, so 7 reads as 7, not as 1.
TEST(Conversions, BooleanKeepsItsStoredByte) {
  TParamFlag b;
  b.Items()[0] = 7;
  EXPECT_EQ(b.AsInt(), 7);
  EXPECT_EQ(b.AsFloat(), 7);
  EXPECT_TRUE(b.AsBool());
}

TEST(Arrays, RowMajorDimensions) {
  TParamInt a;
  // Row-major: the flat index of element (row, column) is row * 3 + column.
  a.SetDims({2, 3});
  EXPECT_EQ(a.Count(), 6);
  EXPECT_EQ(a.DimCount(), 2);
  EXPECT_EQ(a.Dim(0), 2);
  EXPECT_EQ(a.Dim(1), 3);
  // A dimension index past the count reads as 1.
  EXPECT_EQ(a.Dim(2), 1);
  for (int k = 0; k < 6; ++k) a.SetIntAt(k, k * 10);
  EXPECT_EQ(a.GetIntAt(1 * 3 + 2), 50);  // element (1, 2)
  // Any whole-value write makes it a scalar holding only that value.
  a.SetInt(9);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(a.DimCount(), 1);
  EXPECT_TRUE(a.Dims().empty());
  EXPECT_EQ(a.AsInt(), 9);
}

TEST(Arrays, ErrorsAndLimits) {
  TParamStr a;
  a.SetDims({4});
  // Indices are checked against the element count at both ends.
  EXPECT_THROW(a.GetStrAt(4), EMiraError);
  EXPECT_THROW(a.SetIntAt(-1, 0), EMiraError);
  try {
    a.GetIntAt(9);
  } catch (const EMiraError& e) {
    EXPECT_STREQ(e.what(), "配列の添字が不正です");
  }
  // The rejected shapes are a zero, a negative, an empty list, 65536 * 65536 = 2^32 elements,
  // which exceeds 32 bits, and one element beyond kMaxElements.
  for (TDims bad : {TDims{0}, TDims{3, -1}, TDims{}, TDims{65536, 65536}, TDims{kMaxElements + 1}}) {
    try {
      a.SetDims(bad);
      ADD_FAILURE() << "accepted a bad dimension";
    } catch (const EMiraError& e) {
      EXPECT_STREQ(e.what(), "配列の要素数が不正です");
    }
  }
  // A rejected SetDims leaves the earlier shape.
  EXPECT_EQ(a.Count(), 4);  // unchanged by the failures
}

TEST(Arrays, CopyMemNeedsTheSameKind) {
  TParamInt a, b;
  b.SetDims({3});
  b.SetIntAt(2, 5);
  // CopyMem takes both the shape and the elements of b.
  a.CopyMem(b);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.GetIntAt(2), 5);
  TParamStr s;
  try {
    s.CopyMem(a);
    ADD_FAILURE();
  } catch (const EMiraError& e) {
    EXPECT_STREQ(e.what(), "CopyMem:変数の型があいません");
  }
}

TEST(Arrays, CopyConvertedTakesShapeAndConverts) {
  TParamFloat f;
  f.SetDims({2, 2});
  f.SetFloatAt(3, 2.5L);
  TParamStr s;
  // CopyConverted takes f's shape and converts each element, so elements never set give "0".
  s.CopyConverted(f);
  EXPECT_EQ(s.Dims(), (TDims{2, 2}));
  EXPECT_EQ(s.GetStrAt(3), "2.5");
  EXPECT_EQ(s.GetStrAt(0), "0");
}

TEST(Find, PartialExactAndCase) {
  TParamStr a;
  a.SetDims({4});
  a.SetStrAt(0, "Apple");
  a.SetStrAt(1, "banana");
  a.SetStrAt(2, "BANANA");
  a.SetStrAt(3, "cherry pie");
  struct Case {
    const char* text;
    bool cs, partial;
    int32_t index;
  } cases[] = {
      {"BANANA", true, false, 2}, {"BANANA", false, false, 1}, {"apple", true, false, -1},
      {"apple", false, false, 0}, {"ANA", true, true, 2},       {"ana", true, true, 1},
      {"PIE", false, true, 3},    {"PIE", true, true, -1},      {"cherry", true, false, -1},
  };
  // Find returns the first matching index or -1; an exact search for "cherry" does not match
  // "cherry pie".
  for (const Case& c : cases) EXPECT_EQ(a.Find(c.text, c.cs, c.partial), c.index) << c.text;
  TParamInt n;
  n.SetDims({3});
  n.SetIntAt(2, 42);
  // Integer elements are compared through their text form.
  EXPECT_EQ(n.Find("42", true, false), 2);
}

// ---- stream forms ---------------------------------------------------------------------------

template <typename P>
std::unique_ptr<TCustomParam> RoundTrip(const TCustomParam& v) {
  // Saves v, reads it into a fresh P, and expects the load to consume exactly what was saved.
  TMemoryStream s;
  v.SaveToStream(s);
  s.SetPosition(0);
  auto copy = std::make_unique<P>();
  copy->LoadFromStream(s);
  EXPECT_EQ(s.Remaining(), 0);
  return copy;
}

TEST(StreamForm, RoundTripsEveryKind) {
  TParamFloat f;
  f.SetDims({2, 3});
  f.SetFloatAt(5, -1.25L);
  auto f2 = RoundTrip<TParamFloat>(f);
  EXPECT_EQ(f2->Dims(), (TDims{2, 3}));
  EXPECT_EQ(f2->GetFloatAt(5), -1.25L);

  TParamStr s;
  s.SetString("\x93\xFA\x96\x7B");
  EXPECT_EQ(RoundTrip<TParamStr>(s)->AsString(), "\x93\xFA\x96\x7B");

  TParamFlag b;
  b.SetDims({3});
  b.SetBoolAt(1, true);
  auto b2 = RoundTrip<TParamFlag>(b);
  EXPECT_EQ(b2->Count(), 3);
  EXPECT_TRUE(b2->GetBoolAt(1));
}

TEST(StreamForm, ReadsTheDescribedBytes) {
  // int32 dimension count 1, dimension 2, element count 2, then two int32 elements.
  std::string bytes;
  // Writes the five values as little-endian 32-bit integers, the same encoding ExprBytes uses.
  for (int32_t v : {1, 2, 2, 7, -1}) test::ExprBytes::Int(bytes, v);
  TMemoryStream s;
  s.Write(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  TParamInt a;
  a.LoadFromStream(s);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetIntAt(1), -1);
}

TEST(StreamForm, DamagedFormsAreErrors) {
  auto bytes_of = [](std::initializer_list<int32_t> ints) {
    std::string b;
    for (int32_t v : ints) test::ExprBytes::Int(b, v);
    return b;
  };
  const std::string cases[] = {
      bytes_of({1, 0, 0}),                  // a dimension of 0
      bytes_of({1, 3, 2, 1, 2}),            // count does not match the dimensions
      bytes_of({0, 2000000000}),            // count beyond the data
      bytes_of({0x7FFFFFFF}),               // dimension count beyond the data
      bytes_of({0, 3, 1, 2}),               // ends early
      bytes_of({-1}),                       // negative count
      std::string("\x01\x00", 2),           // shorter than a count
  };
  // Each damaged form must throw EDataError rather than produce an array.
  for (const std::string& b : cases) {
    TMemoryStream s;
    s.Write(b.data(), int64_t(b.size()));
    s.SetPosition(0);
    TParamInt a;
    EXPECT_THROW(a.LoadFromStream(s), EDataError);
  }
}

TEST(ConstantForm, ShortFormOfEachKind) {
  std::string b;
  // Kind byte 2, then the 10 bytes of the real.
  b += char(2);
  test::ExprBytes::Real(b, 2.5L);
  b += char(7);  // any other kind: a reference by name
  test::ExprBytes::Text(b, "x");
  b += char(3);
  b += char(2);  // a boolean keeps its byte
  TMemoryStream s;
  s.Write(b.data(), int64_t(b.size()));
  s.SetPosition(0);
  // The three constants are read in stream order from one stream.
  auto f = LoadConstant(s);
  auto r = LoadConstant(s);
  auto flag = LoadConstant(s);
  EXPECT_EQ(f->Kind(), PT_FLOAT);
  EXPECT_EQ(f->AsFloat(), 2.5L);
  ASSERT_NE(r->AsRef(), nullptr);
  EXPECT_EQ(r->AsRef()->VarName(), "x");
  EXPECT_EQ(flag->AsInt(), 2);
  TMemoryStream out;
  SaveConstant(out, *f);
  SaveConstant(out, *flag);
  // A real constant saves as 11 bytes and a flag as 2, both byte for byte as read; the name
  // reference is not saved here.
  EXPECT_EQ(out.View(), b.substr(0, 11) + b.substr(b.size() - 2));
}

}  // namespace
}  // namespace mira
