#pragma once

#include <QWidget>

// A filled circle with a person's initials in its middle; empty initials leave the circle plain.
class InitialsAvatar : public QWidget {
    Q_OBJECT

public:
    // `diameter` in logical pixels; the initials are drawn bold at `fontSize`.
    InitialsAvatar(const QString& initials, int diameter, double fontSize,
                   QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    QString initials() const { return m_initials; }
    // What is drawn: the initials as separate letters.
    QString drawnText() const;

    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    int m_diameter;
};
