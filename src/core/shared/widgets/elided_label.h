#pragma once

#include <QWidget>

// Wrapped text of at most `maxLines` lines (0: no limit); the last one ends in an ellipsis when
// the text is longer. Aligned as asked, laid out in the text's own direction, or in the widget's
// (setDirectionFromLayout) for texts that belong to the screen's flow.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setAlignment(Qt::Alignment alignment);
    void setColor(const QColor& color);
    void setDirectionFromLayout(bool fromLayout);
    // The lines as drawn for the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList layoutLines(int width) const;
    Qt::LayoutDirection textDirection() const;

    QString m_text;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_directionFromLayout = false;
};
