#include "features/home/presentation/screens/units_screen.h"

#include "core/helper/app_navigator.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"

UnitsScreen::UnitsScreen(CourseModel course, QWidget* parent)
    : CustomScaffold([course] { return std::make_unique<CatalogueList>(listSpec(course)); },
                     course.name.value_or(QString()), parent),
      m_course(std::move(course)) {
    setObjectName(QStringLiteral("unitsScreen"));
}

CatalogueListSpec UnitsScreen::listSpec(const CourseModel& course) {
    CatalogueListSpec spec;
    spec.arabicHeading = QStringLiteral("الوحدات");
    spec.englishHeading = QStringLiteral("Units");
    spec.columns = 2;
    spec.cardHeight = 100;
    spec.look = CatalogueListSpec::CardLook::TextTile;
    const QString courseId = JsonFields::decimalText(course.id);
    spec.fetch = [courseId](HomeCubit& cubit) { return cubit.getUnits(courseId); };
    spec.count = [](const HomeCubit& cubit) { return cubit.units().size(); };
    spec.card = [](const HomeCubit& cubit, qsizetype index) {
        const UnitModel& unit = cubit.units().at(index);
        return CatalogueCard{
            unit.name.value_or(QString()), unit.lesson_formatted_periods.value_or(QString()), {}};
    };
    spec.open = [](HomeCubit& cubit, qsizetype index) {
        AppNavigator::push(std::make_unique<LessonsScreen>(cubit.units().at(index)));
    };
    return spec;
}
