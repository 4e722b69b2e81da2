#pragma once

#include <QString>

#include <optional>

// Typed text in a result cell, as the result dialog's cell editor reads it. The result sheet
// itself takes numbers only; reading text is the business of the front-end that has it.
namespace TypedNumbers {

extern const QString NumberMessage; // saving with a cell that holds no number
QString notANumberError(const QString &text); // why a cell is refused
// A comma or a point as decimal separator, no thousands separator; only finite numbers.
std::optional<double> parseNumber(const QString &text);

} // namespace TypedNumbers
