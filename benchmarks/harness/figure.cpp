/*
 * Turns each Figure into table cells and renders a set of them in two layouts: a padded plain-text
 * table for the terminal, with the notes printed below it, and a Markdown table that carries every
 * column. ratio() and verdict() fill the Ratio and Result cells from value, reference and the two
 * targets. cells() builds one row in kHeader's column order, so the two must stay in step. Both
 * renderers call cells() once per figure, and textTable keeps only its first six cells.
 */
#include "figure.h"

#include <QStringList>

namespace {

// Fewer decimals as the value grows: 100 and above get none, 10 to 100 get one, and anything lower
// gets two, negatives included. For example 123.4 gives "123", 12.34 gives "12.3" and 1.234 gives
// "1.23".
QString number(double value) {
    if (value >= 100) {
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'f', value >= 10 ? 1 : 2);
}

// Cells in kHeader's order. An unmeasured figure shows a dash as its value and only the name of
// its reference. A figure with an empty referenceName gets an empty reference cell even when it is
// measured. Ratio shows a dash whenever ratio() has none.
QStringList cells(const Figure& figure) {
    const std::optional<double> ratio = figure.ratio();
    return {figure.name,
            figure.measured ? number(figure.value) + QLatin1Char(' ') + figure.unit
                            : QStringLiteral("—"),
            figure.measured && !figure.referenceName.isEmpty()
                ? number(figure.reference) + QLatin1Char(' ') + figure.unit + QStringLiteral(" (") +
                      figure.referenceName + QLatin1Char(')')
                : figure.referenceName,
            ratio ? number(*ratio) + QStringLiteral("×") : QStringLiteral("—"),
            figure.targetText(),
            figure.verdict(),
            figure.note};
}

// Column titles. Their count and order must match what cells() returns: markdownTable writes one
// separator per title, and textTable takes the first six of each row.
const QStringList kHeader{QStringLiteral("Figure"),    QStringLiteral("Orvane"),
                          QStringLiteral("Reference"), QStringLiteral("Ratio"),
                          QStringLiteral("Target"),    QStringLiteral("Result"),
                          QStringLiteral("Notes")};

}  // namespace

// There is no ratio when the figure is unmeasured, has no reference, or has a reference of zero or
// less, so a failed reference never divides by zero.
std::optional<double> Figure::ratio() const {
    if (!measured || referenceName.isEmpty() || reference <= 0) {
        return std::nullopt;
    }
    return value / reference;
}

QString Figure::verdict() const {
    if (!measured) {
        return QStringLiteral("pending");
    }
    // A ratioTarget of 0 or less means there is no ratio target, and with no absolute limit either
    // there is nothing to judge.
    if (ratioTarget <= 0 && !absoluteLimit) {
        return QStringLiteral("no target");
    }
    bool met = true;
    // With a ratio target set, a missing ratio counts as missed. Value 3 against reference 2 gives
    // 1.5, which is met for a target of 1.5 and missed for a target of 1.3.
    if (ratioTarget > 0) {
        const std::optional<double> r = ratio();
        met = r && *r <= ratioTarget;
    }
    // When both targets are set, both must hold. An absoluteLimit of 0 is a real limit, met only
    // by values of 0 or less.
    if (absoluteLimit) {
        met = met && value <= *absoluteLimit;
    }
    return met ? QStringLiteral("met") : QStringLiteral("missed");
}

// Lists each target that is set. For example ratioTarget 2 with a limit of 80 MiB gives "≤ 2.00×,
// ≤ 80.0 MiB".
QString Figure::targetText() const {
    QStringList parts;
    if (ratioTarget > 0) {
        parts << QStringLiteral("≤ ") + number(ratioTarget) + QStringLiteral("×");
    }
    if (absoluteLimit) {
        parts << QStringLiteral("≤ ") + number(*absoluteLimit) + QLatin1Char(' ') + unit;
    }
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(", "));
}

QString Figure::textTable(const QList<Figure>& figures) {
    // The notes go under the table: they are long.
    QList<QStringList> rows{kHeader.mid(0, 6)};
    for (const Figure& figure : figures) {
        rows << cells(figure).mid(0, 6);
    }
    // Each column is as wide as its longest cell, header included, so every row pads to the same
    // columns.
    QList<int> widths(6, 0);
    for (const QStringList& row : rows) {
        for (int i = 0; i < 6; ++i) {
            widths[i] = qMax(widths[i], int(row[i].size()));
        }
    }
    QString text;
    for (const QStringList& row : rows) {
        QStringList padded;
        for (int i = 0; i < 6; ++i) {
            padded << row[i].leftJustified(widths[i]);
        }
        // trimmed() drops the padding after the last cell, so each line ends at its text.
        text += padded.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    // Figures with an empty note add no line.
    for (const Figure& figure : figures) {
        if (!figure.note.isEmpty()) {
            text += figure.name + QStringLiteral(": ") + figure.note + QLatin1Char('\n');
        }
    }
    return text;
}

// Writes the header, then a separator with one "---|" per column, then one row per figure with all
// seven cells.
QString Figure::markdownTable(const QList<Figure>& figures) {
    QString text = QStringLiteral("| ") + kHeader.join(QStringLiteral(" | ")) +
                   QStringLiteral(" |\n|") + QStringLiteral("---|").repeated(kHeader.size()) +
                   QLatin1Char('\n');
    for (const Figure& figure : figures) {
        QStringList row = cells(figure);
        for (QString& cell : row) {
            // An unescaped '|' inside a cell would split it into an extra Markdown column.
            cell.replace(QLatin1Char('|'), QStringLiteral("\\|"));
        }
        text += QStringLiteral("| ") + row.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    }
    return text;
}
