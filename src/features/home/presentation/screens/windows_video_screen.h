#pragma once

#include "features/home/data/models/lesson_model.h"

#include <QWidget>

// Stands in for the lesson video screen until the player lands; it shows the lesson's name.
class WindowsVideoScreen : public QWidget {
    Q_OBJECT

public:
    explicit WindowsVideoScreen(LessonModel lesson, QWidget* parent = nullptr);

    const LessonModel& lesson() const { return m_lesson; }

private:
    LessonModel m_lesson;
};
