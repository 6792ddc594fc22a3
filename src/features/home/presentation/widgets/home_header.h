#pragma once

#include "core/shared/widgets/tap_target.h"

class ElidedLabel;
class QLabel;

// The welcome header of the home screen: a tile with the student's initials and, next to it, the
// greeting with the stored name. The whole header is one tap target that opens the profile.
class HomeHeader : public TapTarget {
    Q_OBJECT

public:
    explicit HomeHeader(const QString& name, QWidget* parent = nullptr);

    QString initials() const { return m_initialsText; }
    // The initials as the tile draws them: separate letters.
    QString drawnInitials() const;
    // The greeting: the welcome text, a space, a line break and the name.
    QString greeting() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_initials;
    ElidedLabel* m_greeting;
    QString m_initialsText;
    QString m_text;
};
