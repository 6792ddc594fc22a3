#pragma once

#include "core/shared/widgets/custom_scaffold.h"
#include "features/home/data/models/course_model.h"
#include "features/home/presentation/widgets/catalogue_list_options.h"

// The units of one course, two to a row, each with the duration of its lessons.
class UnitsScreen : public CustomScaffold {
    Q_OBJECT

public:
    explicit UnitsScreen(CourseModel course, QWidget* parent = nullptr);

    const CourseModel& course() const { return m_course; }

    static CatalogueListOptions listOptions(const CourseModel& course);

private:
    CourseModel m_course;
};
