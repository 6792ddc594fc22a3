#include "features/home/presentation/screens/windows_video_screen.h"

#include <QLabel>
#include <QVBoxLayout>

WindowsVideoScreen::WindowsVideoScreen(LessonModel lesson, QWidget* parent)
    : QWidget(parent), m_lesson(std::move(lesson)) {
    setObjectName(QStringLiteral("windowsVideoScreen"));
    setWindowTitle(m_lesson.name.value_or(QString()));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(windowTitle(), this), 0, Qt::AlignCenter);
}
