#pragma once

#include <QList>
#include <QString>
#include <optional>

// One line of the results: a figure, its reference from the same run, and the targets.
struct Figure {
    Figure(QString name, QString unit, QString referenceName, double ratioTarget)
        : name(std::move(name)),
          unit(std::move(unit)),
          referenceName(std::move(referenceName)),
          ratioTarget(ratioTarget) {}

    QString name;
    QString unit;
    QString referenceName;
    // The largest allowed value / reference; 0 for none.
    double ratioTarget;
    // The largest allowed value itself, when there is one.
    std::optional<double> absoluteLimit;

    bool measured = false;
    double value = 0;
    double reference = 0;
    QString note;

    std::optional<double> ratio() const;
    // "met", "missed", "no target" or "pending".
    QString verdict() const;
    QString targetText() const;

    static QString textTable(const QList<Figure>& figures);
    static QString markdownTable(const QList<Figure>& figures);
};
