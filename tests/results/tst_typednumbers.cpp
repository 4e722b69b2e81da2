/*
 * Checks that TypedNumbers::parseNumber reads comma and point alike as the decimal mark under the
 * German, Swiss and Austrian locales. It must refuse grouped thousands, exponents, non-finite
 * values, blank text and words, and the refusal message must quote the text.
 */
#include "results/ui/TypedNumbers.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <optional>

class TestTypedNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commaAndPointReadTheSameInEveryGermanLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // NaN: refused

        // NaN marks a refused row because no accepted number is NaN; isnan picks it out in the
        // test.
        const double refused = std::nan("");
        for (const char *locale : {"de_DE", "de_CH", "de_AT"}) {
            const auto row = [&](const char *text, double value) {
                QTest::addRow("%s %s", locale, text)
                    << QString::fromLatin1(locale) << QString::fromUtf8(text) << value;
            };
            row("7,5", 7.5);
            row("7.5", 7.5);
            row(" -7,25 ", -7.25);
            row("7,", 7.0);
            row(".5", 0.5);
            row("1500", 1500.0);
            row("1.500", 1.5); // a separator is always the decimal one
            // With both marks present, the text is refused rather than read as a grouped number.
            row("1.500,5", refused);
            row("1'500", refused);
            row("1 500", refused);
            row("1e3", refused);
            row(",", refused);
            row("", refused);
            row("  ", refused);
            row("sieben", refused);
            row("12s", refused);
            row("nan", refused);
            row("inf", refused);
            row("-inf", refused);
            // Too large for a double, so it is refused like the other exponent forms.
            row("1e999", refused);
        }
    }

    void commaAndPointReadTheSameInEveryGermanLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, value);
        // Captures the current default and restores it before the checks, so a failing check,
        // which returns at once, cannot leave the locale changed for later rows.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const std::optional<double> read = TypedNumbers::parseNumber(text);
        QLocale::setDefault(previous);
        if (std::isnan(value))
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        else
            QCOMPARE(read, std::optional<double>(value));
    }

    void refusalNamesTheText()
    {
        QCOMPARE(TypedNumbers::notANumberError(QStringLiteral("zwei")),
                 QStringLiteral("„zwei“ ist keine Zahl. Schreiben Sie zum Beispiel 7,5 oder 7.5."));
    }
};

QTEST_GUILESS_MAIN(TestTypedNumbers)
#include "tst_typednumbers.moc"
