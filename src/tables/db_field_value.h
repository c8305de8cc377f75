// Reading and writing one field of a record block, converting between the field's type and the
// kind of the value. Unlike script values, a real becomes an integer by rounding half to even.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tables/db_table.h"

namespace mira {

// Rounds half to even; a result beyond 64 bits (or NaN) gives 0, a larger one keeps its low 32 bits.
int32_t RoundToInt(long double x);

int32_t FieldInt(const uint8_t* rec, const TDBField& f);
long double FieldFloat(const uint8_t* rec, const TDBField& f);
bool FieldBool(const uint8_t* rec, const TDBField& f);
std::string FieldStr(const uint8_t* rec, const TDBField& f);
// The text of a string field: up to its zero byte, or its whole width when it has none.
std::string_view FieldText(const uint8_t* rec, const TDBField& f);

void PutInt(uint8_t* rec, const TDBField& f, int32_t v);
void PutFloat(uint8_t* rec, const TDBField& f, long double v);
void PutBool(uint8_t* rec, const TDBField& f, bool v);
void PutStr(uint8_t* rec, const TDBField& f, std::string_view v);

}  // namespace mira
