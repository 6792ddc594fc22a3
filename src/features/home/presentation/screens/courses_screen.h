#pragma once

#include "core/shared/widgets/custom_scaffold.h"
#include "features/home/data/models/subject_model.h"
#include "features/home/presentation/widgets/catalogue_list_options.h"

// The courses of one subject as picture cards, four to a row, under the subject's name.
class CoursesScreen : public CustomScaffold {
    Q_OBJECT

public:
    explicit CoursesScreen(SubjectModel subject, QWidget* parent = nullptr);

    const SubjectModel& subject() const { return m_subject; }

    static CatalogueListOptions listOptions(const SubjectModel& subject);

private:
    SubjectModel m_subject;
};
