/*
 * Builds the screen that lists one course's units. The scaffold gets a factory that makes a
 * CatalogueList from listOptions, titled with the course name or an empty string. listOptions sets
 * the headings and a two-column text-tile grid, and adds callbacks that work through a HomeCubit:
 * fetch asks for the course's units by its id as decimal text, count and card read the cubit's
 * unit list, and open pushes a LessonsScreen for the chosen unit.
 */
#include "features/home/presentation/screens/units_screen.h"

#include "core/helper/app_navigator.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"

// The base is built before m_course, so the factory's copy of course is taken before course is
// moved into the member.
UnitsScreen::UnitsScreen(CourseModel course, LessonDownload::Place trail, QWidget* parent)
    : CustomScaffold(
          [course, trail] { return std::make_unique<CatalogueList>(listOptions(course, trail)); },
          course.name.value_or(QString()), parent),
      m_course(std::move(course)) {
    setObjectName(QStringLiteral("unitsScreen"));
}

CatalogueListOptions UnitsScreen::listOptions(const CourseModel& course,
                                              const LessonDownload::Place& trail) {
    CatalogueListOptions options;
    options.arabicHeading = QStringLiteral("الوحدات");
    options.englishHeading = QStringLiteral("Units");
    options.columns = 2;
    options.cardHeight = 100;
    options.look = CatalogueListOptions::CardLook::TextTile;
    // The id is turned into text once here, so the fetch callback holds only the string and not
    // the whole course.
    const QString courseId = JsonFields::decimalText(course.id);
    options.fetch = [courseId](HomeCubit& cubit) { return cubit.getUnits(courseId); };
    options.count = [](const HomeCubit& cubit) { return cubit.units().size(); };
    options.card = [](const HomeCubit& cubit, qsizetype index) {
        const UnitModel& unit = cubit.units().at(index);
        return CatalogueCard{
            unit.name.value_or(QString()), unit.lesson_formatted_periods.value_or(QString()), {}};
    };
    // The trail handed down to the lessons gains the course name, or an empty string when the
    // course has none.
    LessonDownload::Place place = trail;
    place.course = course.name.value_or(QString());
    options.open = [place](HomeCubit& cubit, qsizetype index) {
        AppNavigator::push(std::make_unique<LessonsScreen>(cubit.units().at(index), place));
    };
    return options;
}
