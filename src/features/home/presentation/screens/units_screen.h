#pragma once

#include "core/shared/widgets/custom_scaffold.h"
#include "features/home/data/models/course_model.h"
#include "features/home/data/repo/lesson_download.h"
#include "features/home/presentation/widgets/catalogue_list_options.h"

// The units of one course, two to a row, each with the duration of its lessons.
class UnitsScreen : public CustomScaffold {
    Q_OBJECT

public:
    // `trail`: where the course sits (its subject), carried down to the lessons it holds.
    explicit UnitsScreen(CourseModel course, LessonDownload::Place trail = {},
                         QWidget* parent = nullptr);

    const CourseModel& course() const { return m_course; }

    static CatalogueListOptions listOptions(const CourseModel& course,
                                            const LessonDownload::Place& trail);

private:
    CourseModel m_course;
};
