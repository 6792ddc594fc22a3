#pragma once

#include "core/shared/widgets/custom_scaffold.h"
#include "features/home/data/models/unit_model.h"
#include "features/home/data/repo/lesson_download.h"
#include "features/home/presentation/widgets/catalogue_list_options.h"

class HomeCubit;
class LessonDownload;
struct LessonModel;

// The lessons of one unit, one to a row. Opening a lesson shows its video and, when the service
// says the lesson has no progress yet, reports progress through it. Each row has a download action
// (a tap on it, or the grid's action key on the focused row).
class LessonsScreen : public CustomScaffold {
    Q_OBJECT

public:
    // `trail`: where the unit sits (its subject and course), kept with a lesson downloaded here.
    explicit LessonsScreen(UnitModel unit, LessonDownload::Place trail = {},
                           QWidget* parent = nullptr);

    const UnitModel& unit() const { return m_unit; }

    static CatalogueListOptions listOptions(const UnitModel& unit,
                                            const LessonDownload::Place& trail);
    // Pushes the video screen of the lesson at `index`, then, if its `progress` is exactly
    // false, starts the progress report on `cubit` without waiting for it.
    static void openLesson(HomeCubit& cubit, qsizetype index, const LessonDownload::Place& place);

    // The download action of a lesson's row, by the state of its download (null: none yet).
    static CatalogueCardAction downloadAction(const LessonModel& lesson,
                                              const LessonDownload* download);

private:
    UnitModel m_unit;
};
