#include "results/ui/TypedNumbers.h"

#include <cmath>

namespace TypedNumbers {

const QString NumberMessage = QStringLiteral("Geben Sie bitte in alle Felder eine Zahl ein.");

QString notANumberError(const QString &text)
{
    return QStringLiteral("\u201E%1\u201C ist keine Zahl. Schreiben Sie zum Beispiel 7,5 oder 7.5.")
        .arg(text);
}

std::optional<double> parseNumber(const QString &text)
{
    // Comma and point both separate the decimals, whatever the locale says: a keypad
    // types a point, a German keyboard a comma, and "7.5" in a de_DE locale must not turn
    // into 75. A second separator is a typing error, never a thousands separator.
    QString t = text.trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty() || t.count(u'.') > 1)
        return std::nullopt;
    bool digits = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (!(c == u'.' || ((c == u'-' || c == u'+') && i == 0)))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    // "7," is seven and ",5" a half: the digits beside a lone separator are zeros.
    if (t.endsWith(u'.'))
        t.append(u'0');
    const qsizetype point = t.indexOf(u'.');
    if (point == 0 || (point == 1 && !t.at(0).isDigit()))
        t.insert(point, u'0');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace TypedNumbers
