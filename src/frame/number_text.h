#pragma once

#include <QString>
#include <optional>
#include <string_view>

// The lenient decimal reading of temperatures and alarm limits: leading blanks skipped, an optional
// sign, digits, optionally "." and digits, optionally an exponent. "." whatever the locale. The
// longest prefix that follows the rule gives the value; an empty text (or none that follows) gives 0.
// Never fails.
double ReadDecimal(std::string_view text);
double ReadDecimal(const QString& text);

// A whole number read strictly: an optional sign and decimal digits, nothing else, within 32 bits.
std::optional<int> ReadWholeNumber(const QString& text);

// A decimal number in the system's number format (its decimal separator, no group separators);
// blanks around it are allowed, anything else is a conversion error.
std::optional<double> ReadSystemDecimal(const QString& text);
