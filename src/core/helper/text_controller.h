#pragma once

#include <QObject>
#include <QString>

// The text a field edits, held apart from the field so that its owner (a state holder) can read
// and prefill it, and outlive or precede the widget.
class TextController : public QObject {
    Q_OBJECT

public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
};
